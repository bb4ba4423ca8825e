# Where the libraries and the jar are installed, the Debian packages, and the Windows zip that
# CPack makes from these rules.
#
# On Linux (GNUInstallDirs): the JNI libraries in LIBDIR/jni (on Debian
# /usr/lib/x86_64-linux-gnu/jni, which Debian's OpenJDK has on its default java.library.path),
# the jar with its javadoc and sources jars in DATADIR/java and its pom in DATADIR/maven-repo. The
# Debian packages come from the source package in debian/: the target debian-packages (the package
# preset's build) exports the commit as the orig tarball and runs dpkg-buildpackage on it
# (tools/debian-package), which writes SHA256SUMS-debian-ARCH beside them.
#
# On Windows (the mingw-w64 cross build): a zip of every DLL that natives_jni_library makes, the
# jar with its javadoc and sources jars, a README, the licences and the build record, all at the
# top of the zip, and a debug zip of the DLLs' debug information, and, when a key is named, the
# DLLs' detached Authenticode signatures (cmake/WindowsSigning.cmake). Beside them the checksum
# file SHA256SUMS-windows-x64 or -x86 (with NAME.asc, its OpenPGP signature, when a key is named).
if(WIN32)
  set(NATIVES_INSTALL_JNIDIR .)
  set(NATIVES_INSTALL_JARDIR .)
else()
  set(NATIVES_INSTALL_JNIDIR "${CMAKE_INSTALL_LIBDIR}/jni")
  set(NATIVES_INSTALL_JARDIR "${CMAKE_INSTALL_DATADIR}/java")
  # `cmake --install` makes missing directories with the installer's umask: under umask 077 (which
  # sudo keeps) a new jni directory of 0700 would keep every other user's JVM from the libraries.
  # Before anything is installed, each missing directory of the destinations is made 0755;
  # directories that exist stay as they are.
  set(natives_jni_dirs "${NATIVES_INSTALL_JNIDIR}")
  set(natives_java_dirs "${NATIVES_INSTALL_JARDIR}" "${CMAKE_INSTALL_DATADIR}/maven-repo")
  foreach(component IN ITEMS jni java)
    install(CODE "
      foreach(dir IN ITEMS ${natives_${component}_dirs})
        if(NOT IS_ABSOLUTE \"\${dir}\")
          set(dir \"\${CMAKE_INSTALL_PREFIX}/\${dir}\")
        endif()
        set(path \"\$ENV{DESTDIR}\${dir}\")
        set(missing \"\")
        while(NOT EXISTS \"\${path}\")
          list(PREPEND missing \"\${path}\")
          get_filename_component(path \"\${path}\" DIRECTORY)
        endwhile()
        foreach(new IN LISTS missing)
          file(MAKE_DIRECTORY \"\${new}\")
          file(CHMOD \"\${new}\" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
            GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endforeach()
      endforeach()" COMPONENT ${component})
  endforeach()
endif()

# The libraries are installed by natives_jni_library (cmake/JniLibrary.cmake); the jar here.
get_target_property(natives_jar tovarek-natives JAR_FILE)
get_target_property(natives_api_jars tovarek-natives-api NATIVES_JARS)
if(WIN32)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(natives_windows_arch x64)
    set(natives_windows_bits 64)
    set(natives_windows_os_arch amd64)
    set(natives_windows_pe_machine x86-64)
  else()
    set(natives_windows_arch x86)
    set(natives_windows_bits 32)
    set(natives_windows_os_arch x86)
    set(natives_windows_pe_machine x86)
  endif()
  include("${PROJECT_SOURCE_DIR}/cmake/Win32OpenSSL.cmake")
  include("${PROJECT_SOURCE_DIR}/cmake/WindowsSigning.cmake")
  include("${PROJECT_SOURCE_DIR}/cmake/WindowsBuildRecord.cmake")
  install(FILES "${natives_jar}" DESTINATION "${NATIVES_INSTALL_JARDIR}"
    RENAME tovarek-natives.jar COMPONENT java)
  # The API documentation and the sources beside the jar (java/CMakeLists.txt).
  install(FILES ${natives_api_jars}
    DESTINATION "${NATIVES_INSTALL_JARDIR}" COMPONENT java)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in"
    "${PROJECT_BINARY_DIR}/packaging/README.txt" @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
    "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt" "${PROJECT_BINARY_DIR}/packaging/BUILD-INFO.txt"
    "${PROJECT_BINARY_DIR}/packaging/tovarek-natives.spdx"
    DESTINATION . COMPONENT java)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt COMPONENT java)
  # Every text of the zip in CRLF, as Windows editors read it: each is rewritten where it was
  # installed, whatever its source's line ends (a value put into a template may bring LF).
  set(natives_zip_texts README.txt CHANGELOG.md LICENSE.txt THIRD-PARTY-NOTICES.txt BUILD-INFO.txt
    tovarek-natives.spdx)
  install(CODE "set(natives_zip_texts \"${natives_zip_texts}\")" COMPONENT java)
  install(CODE [[
    foreach(name IN LISTS natives_zip_texts)
      set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${name}")
      file(READ "${file}" text)
      string(REPLACE "\r\n" "\n" text "${text}")
      string(REPLACE "\n" "\r\n" text "${text}")
      file(WRITE "${file}" "${text}")
    endforeach()]] COMPONENT java)
else()
  # tovarek-natives-VERSION.jar and the link tovarek-natives.jar, as Debian's Java policy has it.
  install_jar(tovarek-natives DESTINATION "${NATIVES_INSTALL_JARDIR}" COMPONENT java)
  # The API documentation and the sources beside it (java/CMakeLists.txt).
  install(FILES ${natives_api_jars}
    DESTINATION "${NATIVES_INSTALL_JARDIR}" COMPONENT java)
  # Its pom in Debian's Maven repository (made in java/CMakeLists.txt), for Maven and Gradle.
  install(DIRECTORY "${PROJECT_BINARY_DIR}/java/maven-repo" DESTINATION "${CMAKE_INSTALL_DATADIR}"
    COMPONENT java)
endif()

if(NOT WIN32)
  # The Debian packages of the source package in debian/, built from the last commit (see
  # tools/debian-package), into packages/ with SHA256SUMS-debian-ARCH.
  add_custom_target(debian-packages
    COMMAND "${PROJECT_SOURCE_DIR}/tools/debian-package" "${PROJECT_BINARY_DIR}/debian-source"
      "${PROJECT_BINARY_DIR}/packages"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" USES_TERMINAL VERBATIM)
  return()
endif()

set(CPACK_PACKAGE_CONTACT "Tovarek natives developers <natives@tovarek.invalid>")
set(CPACK_PACKAGE_NAME tovarek-natives)
set(CPACK_PACKAGE_VENDOR Tovarek)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_COMPONENTS_ALL jni java)
set(CPACK_OUTPUT_FILE_PREFIX packages)

# Reproducible zips (cmake/CPackProject.cmake, run by cpack): cpack runs with SOURCE_DATE_EPOCH
# and TZ=UTC, the staged files get fixed modes and times before packing (cmake/CPackStaging.cmake;
# the builder's umask must not reach the zips), and cmake/CPackChecksums.cmake writes the debug
# zip and the checksum file beside the zip.
set(CPACK_NATIVES_SOURCE_DATE_EPOCH "${NATIVES_SOURCE_DATE_EPOCH}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/CPackStaging.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/CPackChecksums.cmake")
# The zip holds stripped DLLs; the debug information comes from the unstripped ones of the build
# and goes into the debug zip (cmake/CPackStaging.cmake).
set(CPACK_STRIP_FILES ON)
set(CPACK_NATIVES_OBJCOPY "${CMAKE_OBJCOPY}")

# The debug zip (FILE_NAME-debug.zip) holds NAME.dll.debug: beside NAME.dll, a debugger finds it.
set(CPACK_NATIVES_BINARY_DIR "${PROJECT_BINARY_DIR}/bin")
find_package(Java 17 QUIET COMPONENTS Development)
set(CPACK_NATIVES_JAR "${Java_JAR_EXECUTABLE}")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_PACKAGE_FILE_NAME "tovarek-natives-${PROJECT_VERSION}-windows-${natives_windows_arch}")
# Named for the set it covers, so that both architectures' lie in one directory.
set(CPACK_NATIVES_CHECKSUMS_NAME "SHA256SUMS-windows-${natives_windows_arch}")
# After the staging: the DLLs are signed as they go into the zip.
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/CPackSigning.cmake")

include(CPack)
