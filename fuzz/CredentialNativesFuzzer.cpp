// encodePasswd and isValidateMac with hostile cipher texts, PrivateKeyBlobs and PublicKeyBlobs,
// through the tests' fake JNIEnv: nothing is read or written past a buffer, every element buffer
// goes back with JNI_ABORT, the arguments stay as they were, and the results keep their shapes.
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/support/FakeJni.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string text = provider.ConsumeRandomLengthString();
  const std::string cipherText = provider.ConsumeRandomLengthString();
  const std::string privateBlob = provider.ConsumeRandomLengthString();
  const std::string publicBlob = provider.ConsumeRemainingBytesAsString();

  FakeJni jni;
  jbyteArray textArray = jni.array(text);
  jbyteArray cipherArray = jni.array(cipherText);
  jbyteArray privateArray = jni.array(privateBlob);
  jbyteArray publicArray = jni.array(publicBlob);

  const jboolean valid = Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(
      jni.env(), nullptr, textArray, cipherArray, privateArray);
  fuzzCheck(valid == JNI_TRUE || valid == JNI_FALSE, "isValidateMac answers true or false");

  jbyteArray moved = Java_com_tovarek_halvessa_common_LoginControl_encodePasswd(
      jni.env(), nullptr, cipherArray, privateArray, publicArray);
  if (moved != nullptr) {
    const std::string movedText = jni.bytesOf(moved);
    fuzzCheck(movedText.size() <= 1020, "a CipherText has at most 1,020 characters");
    fuzzCheck(movedText.find(' ') == std::string::npos, "a CipherText holds no blank");
  }

  fuzzCheck(jni.outstandingElements() == 0, "every element buffer is released");
  fuzzCheck(jni.releasesWithoutAbort() == 0, "every release is JNI_ABORT");
  fuzzCheck(jni.bytesOf(textArray) == text && jni.bytesOf(cipherArray) == cipherText &&
                jni.bytesOf(privateArray) == privateBlob && jni.bytesOf(publicArray) == publicBlob,
            "the arguments are unchanged");
  return 0;
}
