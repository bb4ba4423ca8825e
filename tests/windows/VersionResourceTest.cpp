// The version resource of both DLLs, read through Windows' own version API (version.dll), as the
// file properties of Explorer read it: the DLLs beside this test program, as the build made them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The version of CMakeLists.txt's project(), as "MAJOR.MINOR.PATCH".
constexpr const char* kVersion = NATIVES_VERSION;

struct Library {
  const char* file;
  const char* description;  // the start of its FileDescription
};

constexpr Library kLibraries[] = {
    {"Tolvane.dll", "Tolvane: the JNI natives of com.tovarek.halvessa.common.LoginControl"},
    {"Daskorn.dll", "Daskorn: the JNI natives of com.tovarek.util.WinFileUtil"},
};

// The path of a file beside this program.
std::wstring besideProgram(const char* file) {
  // Windows' extended-length paths run to about 32,767 characters, so the program's path is not
  // cut short as it could be with MAX_PATH.
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring directory(path.data(), length);
  // The separator itself is kept, so the file name can be appended directly.
  directory.erase(directory.find_last_of(L"\\/") + 1);
  return directory + std::wstring(file, file + std::char_traits<char>::length(file));
}

// Each test runs once per entry of kLibraries, with the resource read afresh into block_.
// VerQueryValueW returns pointers into that block, so block_ must not be resized or freed while a
// test still uses them.
class VersionResource : public ::testing::TestWithParam<Library> {
 protected:
  void SetUp() override {
    const std::wstring path = besideProgram(GetParam().file);
    DWORD ignored = 0;
    // The size is 0 when the file is absent as well as when it has no resource; the error code in
    // the message tells the two apart.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << GetParam().file << " has no version resource (error " << GetLastError()
                        << ")";
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block_.data()));
  }

  // The value of a string of the US English, Unicode table, or "(none)".
  std::string text(const char* key) {
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
    const std::wstring wide(query.begin(), query.end());
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block_.data(), wide.c_str(), reinterpret_cast<void**>(&value), &length) ||
        value == nullptr) {
      return "(none)";
    }
    std::string narrow;
    // The reported length can include the terminator, so the loop also stops at the first zero.
    // The cast keeps only the low byte, which is enough for the ASCII strings expected here.
    for (UINT i = 0; i < length && value[i] != 0; ++i) narrow += static_cast<char>(value[i]);
    return narrow;
  }

  std::vector<unsigned char> block_;
};

TEST_P(VersionResource, FixedVersionsAreTheProjectVersion) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The path "\\" names the root block, which holds the language-independent VS_FIXEDFILEINFO.
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const auto dotted = [](DWORD most, DWORD least) {
    return std::to_string(HIWORD(most)) + "." + std::to_string(LOWORD(most)) + "." +
           std::to_string(HIWORD(least)) + "." + std::to_string(LOWORD(least));
  };
  // The project version has three parts and the fixed one four, so the last must be 0.
  const std::string expected = std::string(kVersion) + ".0";
  EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), expected);
  EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS), expected);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  // Only the bits set in dwFileFlagsMask are valid, so the others are left out of the comparison.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug, pre-release or patch";
}

TEST_P(VersionResource, StringsNameTheLibraryAndItsProduct) {
  const Library& library = GetParam();
  // A std::string so that substr can drop the four characters of ".dll": "Tolvane.dll" gives the
  // internal name "Tolvane".
  const std::string file = library.file;
  struct Field {
    const char* key;
    std::string value;
  };
  const Field fields[] = {
      {"FileVersion", kVersion},
      {"ProductVersion", kVersion},
      {"OriginalFilename", file},
      {"InternalName", file.substr(0, file.size() - 4)},
      {"FileDescription", library.description},
      {"ProductName", "tovarek-natives"},
      {"CompanyName", "Tovarek"},
      {"LegalCopyright", "Copyright (C) 2026 the Tovarek natives developers"},
  };
  // A missing string reads as "(none)", so it fails as a mismatch under its own key and the
  // remaining fields are still checked.
  for (const Field& field : fields) EXPECT_EQ(text(field.key), field.value) << field.key;
}

INSTANTIATE_TEST_SUITE_P(BothDlls, VersionResource, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<Library>& param) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the dot of the file name has to go.
                           const std::string file = param.param.file;
                           return file.substr(0, file.size() - 4);
                         });

}  // namespace
