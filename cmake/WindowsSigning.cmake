# Authenticode signing of the DLLs in the Windows zip, and the OpenPGP signature of its checksum
# file; both optional. Each setting is a cache variable of this name or, when that is empty, the
# environment variable of the same name as cpack runs (so `NAME=... cmake --workflow --preset
# mingw-x86_64-zip` signs without leaving anything in the build tree). Settings name files and
# keys, never a secret: a password or PIN is read from a file (osslsigncode -readpass).
#
# The key, one of:
#   NATIVES_SIGN_PKCS12          a PKCS#12 file of the code-signing key and certificate (chain)
#   NATIVES_SIGN_PKCS11_MODULE   a PKCS#11 module (a token's or an HSM's .so), with
#   NATIVES_SIGN_PKCS11_KEY      the key's PKCS#11 URI ("pkcs11:token=...;object=...;type=private")
#   NATIVES_SIGN_CERTS           and the certificate chain of that key (PEM), and optionally
#   NATIVES_SIGN_PKCS11_ENGINE   OpenSSL's pkcs11 engine, where it is not found by its name
# NATIVES_SIGN_PASSWORD_FILE     the file that holds the PKCS#12 password or the token's PIN
# Or, instead of a key:
#   NATIVES_SIGN_ATTACH          a directory of published detached signatures
#                                (NAME-Tolvane.dll.authenticode.pem, ...): they are attached to
#                                the DLLs of this build (verifying a release, adding a time-stamp)
#   NATIVES_SIGN_CAFILE          the CA certificates that the attached signatures must verify
#                                against (osslsigncode's default, the system's CAs, otherwise)
# And for the checksum file (cmake/CPackChecksums.cmake):
#   NATIVES_GPG_KEY              the OpenPGP key (id or fingerprint) that signs it: NAME.asc
#   NATIVES_GPG_HOME             the GNUPGHOME that holds that key (gpg's default otherwise)
#   NATIVES_GPG_PASSPHRASE_FILE  the file that holds the key's passphrase, when gpg-agent
#                                cannot ask for it
#
# The signing time is SOURCE_DATE_EPOCH, so that signing twice gives the same bytes; a
# time-stamp from a time-stamping authority is a later step (docs/building-and-packaging.md).
set(natives_signing_settings
  "NATIVES_SIGN_PKCS12:FILEPATH:PKCS#12 file of the Authenticode key and certificate"
  "NATIVES_SIGN_PKCS11_MODULE:FILEPATH:PKCS#11 module of the token or HSM that holds the key"
  "NATIVES_SIGN_PKCS11_KEY:STRING:PKCS#11 URI of the Authenticode key"
  "NATIVES_SIGN_PKCS11_ENGINE:FILEPATH:OpenSSL's pkcs11 engine (found by name when empty)"
  "NATIVES_SIGN_CERTS:FILEPATH:Certificate chain (PEM) of the PKCS#11 key"
  "NATIVES_SIGN_PASSWORD_FILE:FILEPATH:File holding the PKCS#12 password or the token's PIN"
  "NATIVES_SIGN_ATTACH:PATH:Directory of published detached signatures to attach instead of signing"
  "NATIVES_SIGN_CAFILE:FILEPATH:CA certificates the attached signatures must verify against"
  "NATIVES_GPG_KEY:STRING:OpenPGP key that signs the checksum file"
  "NATIVES_GPG_HOME:PATH:GNUPGHOME of that key"
  "NATIVES_GPG_PASSPHRASE_FILE:FILEPATH:File holding the OpenPGP key's passphrase")
foreach(setting IN LISTS natives_signing_settings)
  string(REPLACE ":" ";" setting "${setting}")
  list(GET setting 0 name)
  list(GET setting 1 type)
  list(GET setting 2 help)
  set(${name} "" CACHE ${type} "${help}")
  string(REPLACE "NATIVES_" "CPACK_NATIVES_" cpack_name "${name}")
  set(${cpack_name} "${${name}}")
endforeach()

# The build record says whether the DLLs are signed: cmake/CPackSigning.cmake replaces this line
# of the staged BUILD-INFO.txt with the signature's certificate when it signs.
set(natives_authenticode "none: the DLLs are unsigned")
set(CPACK_NATIVES_AUTHENTICODE_UNSIGNED "${natives_authenticode}")
