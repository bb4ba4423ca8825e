// The built libraries, loaded by name as the Java VM loads them (libTolvane.so and libDaskorn.so
// on Linux, Tolvane.dll and Daskorn.dll on Windows), called through the fake JNIEnv against the
// known answers of tests/library-results.txt: the deterministic natives must give those results
// byte for byte on every platform and architecture, since texts already stored depend on them.
// The jar's self-test runs the same file in a real Java VM.
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <com_tovarek_util_WinFileUtil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "tests/support/FakeJni.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/ResultFields.h"

namespace {

// One value of a line: a text, null, true/false, or the name of a key pair.
struct Value {
  // A quoted value is kText even when it holds the word null or true, so the quotes alone set a
  // text apart from the bare words.
  enum class Kind { kText, kNull, kTrue, kFalse, kName };
  Kind kind = Kind::kNull;
  std::string text;  // the bytes of a text, or the name
};

// One line of the table that is neither blank nor a comment: its first word and the values after
// it. The number counts from 1 with skipped lines included, so a failure message points at the
// right place in the file.
struct Line {
  int number = 0;
  std::string name;
  std::vector<Value> values;
};

// Both halves of a named pair, kept as raw bytes just as the natives take them. blob() picks one
// half by its caller's flag.
struct KeyPair {
  std::string publicBlob;
  std::string privateBlob;
};

// The value of a hexadecimal digit in either case, or -1 for any other character, which readValue
// uses to reject a bad \x escape.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads one value at `at`; false when it is malformed.
bool readValue(const std::string& line, std::size_t& at, Value& value) {
  // The caller has skipped the spaces, so `at` stands on the value's first character. On success
  // it is left just past the value.
  if (line[at] != '"') {
    const std::size_t end = line.find(' ', at);
    const std::string word = line.substr(at, end == std::string::npos ? end : end - at);
    at += word.size();
    // Any bare word that is not null, true or false counts as a name. A misspelt word is therefore
    // not malformed here; it shows up later, when flag() or blob() is given it.
    value.kind = word == "null"    ? Value::Kind::kNull
                 : word == "true"  ? Value::Kind::kTrue
                 : word == "false" ? Value::Kind::kFalse
                                   : Value::Kind::kName;
    value.text = word;
    return true;
  }
  value.kind = Value::Kind::kText;
  std::string text;
  for (++at; at < line.size() && line[at] != '"'; ++at) {
    // Three escapes are known: \\, \" and \x with exactly two hex digits. The length tests come
    // before the digits are read, so an escape cut off by the end of the line is malformed.
    if (line[at] != '\\') {
      text += line[at];
    } else if (at + 1 < line.size() && (line[at + 1] == '\\' || line[at + 1] == '"')) {
      text += line[++at];
    } else if (at + 3 < line.size() && line[at + 1] == 'x' && hexDigit(line[at + 2]) >= 0 &&
               hexDigit(line[at + 3]) >= 0) {
      // For example \x4A gives 4 * 16 + 10 = 74, the letter J. A zero byte or one above 127 is
      // kept as well, since the string holds bytes and not characters.
      text += static_cast<char>(hexDigit(line[at + 2]) * 16 + hexDigit(line[at + 3]));
      at += 3;
    } else {
      return false;
    }
  }
  if (at == line.size()) return false;  // no closing quote
  ++at;
  // A closing quote may be followed by * and a count, which repeats the text: "ab"*3 stands for
  // ababab, and a count of 0 gives an empty text.
  int copies = 1;
  if (at < line.size() && line[at] == '*') {
    copies = 0;
    for (++at; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
      copies = copies * 10 + (line[at] - '0');
      // Checked after each digit, so the count is at most 100000 before the next multiplication
      // and cannot overflow an int, however many digits follow.
      if (copies > 100000) return false;
    }
  }
  for (int i = 0; i < copies; ++i) value.text += text;
  return true;
}

// The lines of the file; a malformed line fails the test that reads it.
std::vector<Line> readTable(const std::string& path) {
  std::vector<Line> lines;
  // Binary mode keeps the bytes alike on every platform. Windows then leaves the carriage return
  // in place, which the loop strips itself.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    Line line;
    line.number = number;
    // With no space the name is the whole line and the loop below is not entered, which leaves the
    // line without values.
    std::size_t at = text.find(' ');
    line.name = text.substr(0, at);
    while (at != std::string::npos && at < text.size()) {
      while (at < text.size() && text[at] == ' ') ++at;
      if (at == text.size()) break;
      Value value;
      // A value must end at a space or at the end of the line, so "a"b is malformed even though
      // its quoted part reads well.
      if (!readValue(text, at, value) || (at < text.size() && text[at] != ' ')) {
        ADD_FAILURE() << path << ":" << number << ": malformed value";
        break;
      }
      line.values.push_back(value);
    }
    // A malformed line is kept with the values read before the fault, so the checks on the number
    // of values can report it too.
    lines.push_back(line);
  }
  return lines;
}

// The table is read on first use and shared by all the tests. A reading failure is thus reported
// once, in whichever test asks first.
const std::vector<Line>& table() {
  static const std::vector<Line> lines = readTable(LIBRARY_RESULTS_FILE);
  return lines;
}

// The key pairs by name, gathered once from the table's key lines: name, public blob, private
// blob. If a name appears twice, the later line wins.
const std::map<std::string, KeyPair>& keys() {
  static const std::map<std::string, KeyPair> pairs = [] {
    std::map<std::string, KeyPair> named;
    for (const Line& line : table()) {
      if (line.name == "key" && line.values.size() == 3) {
        named[line.values[0].text] = {line.values[1].text, line.values[2].text};
      }
    }
    return named;
  }();
  return pairs;
}

// The lines of one name, each checked to have `count` values.
std::vector<Line> linesOf(const std::string& name, std::size_t count) {
  std::vector<Line> lines;
  for (const Line& line : table()) {
    if (line.name != name) continue;
    EXPECT_EQ(line.values.size(), count) << "line " << line.number;
    // Lines with the wrong number of values are reported but left out, so callers may index up to
    // count - 1 without checking.
    if (line.values.size() == count) lines.push_back(line);
  }
  // Without this, a test looping over no lines would pass without having checked anything.
  EXPECT_FALSE(lines.empty()) << "no " << name << " line";
  return lines;
}

// The expected result in the form the fixture's read() returns, so that a null array and an empty
// one stay different: null becomes nullopt, "" an empty string.
std::optional<std::string> result(const Value& value) {
  if (value.kind == Value::Kind::kNull) return std::nullopt;
  return value.text;
}

// A value that is neither true nor false fails the test and then counts as false.
bool flag(const Value& value) {
  EXPECT_TRUE(value.kind == Value::Kind::kTrue || value.kind == Value::Kind::kFalse);
  return value.kind == Value::Kind::kTrue;
}

// A key value: a blob in quotes, or the public or private blob of a named pair.
std::string blob(const Value& value, bool isPublic) {
  if (value.kind != Value::Kind::kName) return value.text;
  const auto pair = keys().find(value.text);
  EXPECT_NE(pair, keys().end()) << "no key pair " << value.text;
  // The expectation above does not stop the test, so the end iterator must be turned away before
  // it is dereferenced.
  if (pair == keys().end()) return "";
  return isPublic ? pair->second.publicBlob : pair->second.privateBlob;
}

// The other tests pick out their own names and pass over the rest, so a misspelt name would drop
// its line silently. Here it fails, as does a wrong number of values.
TEST(LibraryResultsTable, EveryLineIsKnown) {
  const std::map<std::string, std::size_t> counts = {
      {"key", 3},          {"to64frombits", 2},  {"encodeRsa", 3},
      {"encodePasswd", 5}, {"isValidateMac", 4}, {"generated", 4},
      {"createFile", 1},   {"makeReadOnly", 1},  {"winFileAttribute", 2},
      {"setHidden", 2},    {"canWrite", 2},
  };
  ASSERT_FALSE(table().empty());
  for (const Line& line : table()) {
    const auto count = counts.find(line.name);
    // This must be an assertion that ends the test, since the next line dereferences the iterator.
    ASSERT_NE(count, counts.end()) << "line " << line.number << ": " << line.name;
    EXPECT_EQ(line.values.size(), count->second) << "line " << line.number;
  }
}

// The entry points looked up in the loaded library. Taking the types from the declarations in the
// JNI header gives the calls the right arguments and calling convention, although the symbols are
// found by name at run time.
struct TolvaneNatives {
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_to64frombits) to64frombits;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encodeRsa) encodeRsa;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd) encryptPasswd;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encryptMac) encryptMac;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encodePasswd) encodePasswd;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_isValidateMac) isValidateMac;
};

// Loads the library once for the suite and looks up its natives, then gives each test a FakeJni of
// its own. The wrappers turn strings into Java arrays and results back into optional strings, so
// tests compare plain bytes.
class TolvaneLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new LoadedLibrary(TOLVANE_LIBRARY);
    const LoadedLibrary& l = *library_;
    natives_ = {
        l.function<decltype(natives_.to64frombits)>(
            "Java_com_tovarek_halvessa_common_LoginControl_to64frombits"),
        l.function<decltype(natives_.encodeRsa)>(
            "Java_com_tovarek_halvessa_common_LoginControl_encodeRsa"),
        l.function<decltype(natives_.encryptPasswd)>(
            "Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd"),
        l.function<decltype(natives_.encryptMac)>(
            "Java_com_tovarek_halvessa_common_LoginControl_encryptMac"),
        l.function<decltype(natives_.encodePasswd)>(
            "Java_com_tovarek_halvessa_common_LoginControl_encodePasswd"),
        l.function<decltype(natives_.isValidateMac)>(
            "Java_com_tovarek_halvessa_common_LoginControl_isValidateMac"),
    };
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  void SetUp() override {
    // Checked first, so that a library that fails to load is reported with the loader's error and
    // not as a missing function. A fatal failure here keeps the test body from running, so the
    // wrappers never call through a null pointer.
    ASSERT_TRUE(library_->loaded()) << TOLVANE_LIBRARY << ": " << library_->error();
    ASSERT_NE(natives_.to64frombits, nullptr);
    ASSERT_NE(natives_.encodeRsa, nullptr);
    ASSERT_NE(natives_.encryptPasswd, nullptr);
    ASSERT_NE(natives_.encryptMac, nullptr);
    ASSERT_NE(natives_.encodePasswd, nullptr);
    ASSERT_NE(natives_.isValidateMac, nullptr);
  }
  void TearDown() override {
    // Runs after every test: the natives must have given back the array elements they took, and
    // with JNI_ABORT, which frees them without copying into the Java array.
    EXPECT_EQ(jni_.outstandingElements(), 0);
    EXPECT_EQ(jni_.releasesWithoutAbort(), 0);
  }

  std::optional<std::string> read(jbyteArray result) {
    if (result == nullptr) return std::nullopt;
    return jni_.bytesOf(result);
  }
  std::optional<std::string> to64frombits(const std::string& bits) {
    return read(natives_.to64frombits(jni_.env(), nullptr, jni_.array(bits)));
  }
  std::optional<std::string> encodeRsa(const std::string& text, const std::string& publicBlob) {
    return read(natives_.encodeRsa(jni_.env(), nullptr, jni_.array(text), jni_.array(publicBlob)));
  }
  std::optional<std::string> encryptPasswd(const std::string& password) {
    return read(natives_.encryptPasswd(jni_.env(), nullptr, jni_.array(password)));
  }
  std::optional<std::string> encryptMac(const std::string& first, const std::string& second) {
    return read(natives_.encryptMac(jni_.env(), nullptr, jni_.array(first), jni_.array(second)));
  }
  // The private blob opens the given cipher text, and the public blob is the key the text is moved
  // to. Both are byte arrays, so swapping them would still compile.
  std::optional<std::string> encodePasswd(const std::string& cipherText,
                                          const std::string& privateBlob,
                                          const std::string& publicBlob) {
    return read(natives_.encodePasswd(jni_.env(), nullptr, jni_.array(cipherText),
                                      jni_.array(privateBlob), jni_.array(publicBlob)));
  }
  bool isValidateMac(const std::string& text, const std::string& cipherText,
                     const std::string& privateBlob) {
    // Compared with JNI_TRUE itself, so a nonzero jboolean other than 1 counts as false.
    return natives_.isValidateMac(jni_.env(), nullptr, jni_.array(text), jni_.array(cipherText),
                                  jni_.array(privateBlob)) == JNI_TRUE;
  }

  static LoadedLibrary* library_;
  static TolvaneNatives natives_;
  FakeJni jni_;
};

LoadedLibrary* TolvaneLibrary::library_ = nullptr;
// The pointers start out null, which is what SetUp tests for.
TolvaneNatives TolvaneLibrary::natives_ = {};

TEST_F(TolvaneLibrary, To64FromBits) {
  for (const Line& line : linesOf("to64frombits", 2)) {
    EXPECT_EQ(to64frombits(line.values[0].text), result(line.values[1])) << "line " << line.number;
  }
}

TEST_F(TolvaneLibrary, EncodeRsaUnderFixedKeys) {
  for (const Line& line : linesOf("encodeRsa", 3)) {
    EXPECT_EQ(encodeRsa(line.values[0].text, blob(line.values[1], true)), result(line.values[2]))
        << "line " << line.number;
  }
}

TEST_F(TolvaneLibrary, EncodePasswdMovesAStoredTextUnderAFixedKey) {
  for (const Line& line : linesOf("encodePasswd", 5)) {
    const std::string publicBlob = blob(line.values[3], true);
    EXPECT_EQ(encodePasswd(line.values[1].text, blob(line.values[2], false), publicBlob),
              result(line.values[4]))
        << "line " << line.number;
    // The line's first value is the plain text of its second, so encrypting it directly under the
    // same public key must give the very bytes that moving the stored text gave. A null result
    // must be null both ways.
    EXPECT_EQ(encodeRsa(line.values[0].text, publicBlob), result(line.values[4]))
        << "line " << line.number;
  }
}

TEST_F(TolvaneLibrary, IsValidateMacUnderFixedKeys) {
  for (const Line& line : linesOf("isValidateMac", 4)) {
    EXPECT_EQ(isValidateMac(line.values[0].text, line.values[1].text, blob(line.values[2], false)),
              flag(line.values[3]))
        << "line " << line.number;
  }
}

// Generated pairs: what the library encrypts under a fresh pair it decrypts again, and moves under
// a fixed key to exactly what the fixed lines give.
TEST_F(TolvaneLibrary, GeneratedPairsRoundTrip) {
  for (const Line& line : linesOf("generated", 4)) {
    SCOPED_TRACE("line " + std::to_string(line.number));
    const std::string& text = line.values[0].text;
    const std::string& second = line.values[1].text;
    const std::string publicBlob = blob(line.values[2], true);
    const std::string& underKey = line.values[3].text;

    // A null result becomes an empty text, so it is the field count below that fails, before any
    // field is indexed. The fields are the cipher text, then the private blob that opens it.
    const auto pair = fieldsOf(encryptPasswd(text).value_or(""));
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_TRUE(isValidateMac(text, pair[0], pair[1]));
    // One added character must be refused; a native that always answered true would pass the check
    // above.
    EXPECT_FALSE(isValidateMac(text + "x", pair[0], pair[1]));
    // A fresh pair's cipher text cannot be listed in the table. Moved under the fixed key it can
    // be compared byte for byte.
    EXPECT_EQ(encodePasswd(pair[0], pair[1], publicBlob), underKey);

    // Two cipher texts share one private blob here: field 0 is for the first text, field 1 for the
    // second, and field 2 opens both.
    const auto mac = fieldsOf(encryptMac(text, second).value_or(""));
    ASSERT_EQ(mac.size(), 3u);
    EXPECT_TRUE(isValidateMac(text, mac[0], mac[2]));
    EXPECT_TRUE(isValidateMac(second, mac[1], mac[2]));
    EXPECT_EQ(encodePasswd(mac[0], mac[2], publicBlob), underKey);
  }
}

// The Daskorn lines, in order, on files in a scratch directory of the test's own.
TEST(DaskornLibrary, ScratchFile) {
  const LoadedLibrary library(DASKORN_LIBRARY);
  ASSERT_TRUE(library.loaded()) << DASKORN_LIBRARY << ": " << library.error();
  const auto winFileAttribute =
      library.function<decltype(&Java_com_tovarek_util_WinFileUtil_winFileAttribute)>(
          "Java_com_tovarek_util_WinFileUtil_winFileAttribute");
  const auto setHidden = library.function<decltype(&Java_com_tovarek_util_WinFileUtil_setHidden)>(
      "Java_com_tovarek_util_WinFileUtil_setHidden");
  const auto canWrite = library.function<decltype(&Java_com_tovarek_util_WinFileUtil_canWrite)>(
      "Java_com_tovarek_util_WinFileUtil_canWrite");
  ASSERT_NE(winFileAttribute, nullptr);
  ASSERT_NE(setHidden, nullptr);
  ASSERT_NE(canWrite, nullptr);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("daskorn-results-" + std::to_string(std::random_device()()));
  // create_directory returns false if the directory already exists, so the test does not go on in
  // one left by another run.
  ASSERT_TRUE(std::filesystem::create_directory(dir)) << dir;
  FakeJni jni;
  int checks = 0;
  const std::vector<std::string> daskornLines = {"createFile", "makeReadOnly", "winFileAttribute",
                                                 "setHidden", "canWrite"};
  // Walks the whole table and not linesOf(), because order across names matters: a file must be
  // created before it is made read-only, and a query's answer depends on the changes before it.
  for (const Line& line : table()) {
    if (std::find(daskornLines.begin(), daskornLines.end(), line.name) == daskornLines.end() ||
        line.values.empty()) {
      continue;
    }
    const std::string path = (dir / line.values[0].text).string();
    SCOPED_TRACE("line " + std::to_string(line.number) + ": " + line.name);
    if (line.name == "createFile") {
      // The stream is a temporary, closed when this statement ends, so the file is written out and
      // no longer open when a native looks at it.
      ASSERT_TRUE(std::ofstream(path) << "self-test");
    } else if (line.name == "makeReadOnly") {
#if defined(_WIN32)
      // This replaces the file's whole set of attributes, so a hidden flag set by an earlier line
      // is cleared as well.
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
#else
      // Mode 0444 takes the write permission from owner, group and others alike.
      ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
#endif
    } else if (line.name == "winFileAttribute") {
      const jbyteArray flags = winFileAttribute(jni.env(), nullptr, jni.array(path));
      ASSERT_NE(flags, nullptr);
      EXPECT_EQ(jni.bytesOf(flags), line.values[1].text);
    } else if (line.name == "setHidden") {
      EXPECT_EQ(setHidden(jni.env(), nullptr, jni.array(path)) == JNI_TRUE, flag(line.values[1]));
    } else {
      // The filter above lets five names through and four are handled by now, so what remains is
      // canWrite.
      EXPECT_EQ(canWrite(jni.env(), nullptr, jni.array(path)) == JNI_TRUE, flag(line.values[1]));
    }
    ++checks;
  }
  EXPECT_GT(checks, 0) << "no Daskorn line";
  std::error_code ignored;
  // The overload with an error code does not throw, so a failed clean-up does not fail the test.
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
