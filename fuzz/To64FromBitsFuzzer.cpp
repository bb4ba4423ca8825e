// The native to64frombits on any Java array through the fake JNIEnv, also when the VM cannot
// provide the elements or the result array: every element buffer is released with JNI_ABORT
// (none leaks), the argument keeps its bytes, and the result is the encoding of the text up to
// the first zero byte, or null.
#include <com_tovarek_halvessa_common_LoginControl.h>

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tests/support/FakeJni.h"
#include "tests/support/ScrambledBase64.h"

namespace {

enum class Failure { kNone, kElements, kNewArray };

void callOnce(std::string_view bytes, Failure failure) {
  FakeJni jni;
  jni.failElements = failure == Failure::kElements;
  jni.failNewArray = failure == Failure::kNewArray;
  jbyteArray argument = jni.array(bytes);
  jbyteArray result =
      Java_com_tovarek_halvessa_common_LoginControl_to64frombits(jni.env(), nullptr, argument);

  fuzzCheck(jni.bytesOf(argument) == bytes, "the argument array keeps its bytes");
  fuzzCheck(jni.outstandingElements() == 0, "every element buffer is released");
  fuzzCheck(jni.releasesWithoutAbort() == 0, "every release uses JNI_ABORT");
  int regions = 0, elements = 0;
  for (const auto& call : jni.calls()) {
    if (call.function == "GetByteArrayRegion") {
      ++regions;
      fuzzCheck(call.array == argument && call.start == 0 &&
                    static_cast<std::size_t>(call.length) == bytes.size(),
                "the argument is copied whole, from its start");
    }
    elements += call.function == "GetByteArrayElements" ? 1 : 0;
  }
  fuzzCheck(regions == (bytes.size() < bridge::kTextBufferSize ? 1 : 0) && elements == 0,
            "an argument that fits is copied once, with GetByteArrayRegion");

  const std::string_view text = textOf(bytes);
  const bool encodable = bytes.size() < bridge::kTextBufferSize && !text.empty();
  if (!encodable || failure != Failure::kNone) {
    fuzzCheck(result == nullptr, "an empty, too long or failed argument gives null");
    fuzzCheck(jni.newArrays().empty(), "no result array is made for a failure");
    return;
  }
  fuzzCheck(result != nullptr, "a non-empty text gives an array");
  fuzzCheck(jni.bytesOf(result) == oracleEncode(text),
            "the result holds the encoding of the text, without a terminator");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = bytesOf(data, size);
  for (Failure failure : {Failure::kNone, Failure::kElements, Failure::kNewArray}) {
    callOnce(bytes, failure);
  }
  return 0;
}
