// The built Tolvane library, loaded by name as the Java VM loads it (libTolvane.so on Linux,
// Tolvane.dll on Windows), called through the fake JNIEnv. The deterministic natives must give
// the results in these tables byte for byte on every platform and architecture: texts already
// stored depend on them. The expected values were computed apart from this library, from the
// formats alone (base64 in the scrambled alphabet; chunks of five digits raised to e modulo n).
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/FakeJni.h"
#include "tests/LoadedLibrary.h"
#include "tests/ResultFields.h"

namespace {

struct Natives {
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_to64frombits) to64frombits;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encodeRsa) encodeRsa;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd) encryptPasswd;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encryptMac) encryptMac;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encodePasswd) encodePasswd;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_isValidateMac) isValidateMac;
};

// A fixed key pair: its two blobs.
struct KeyPair {
  std::string publicBlob;
  std::string privateBlob;
};

// p = 4547, q = 4561: e = 121, d = 513961 (six digits), n = 20738867.
const KeyPair kA = {"lGaqlwjV_Gl7ftBi", "ltBplwle_uaqltAGftRJ_V.."};
// p = 4547, q = 4549: e = 121, d = 7005649 (seven digits), n = 20684303.
const KeyPair kB = {"lGaqlwjV_uRYlGdG", "ltAiltdp_uWeludJftWGltl."};
// p = 9967, q = 9973: e = 125, d = 89045333 (eight digits), n = 99400891.
const KeyPair kC = {"lGaq_wHe_tdVftHK", "ltR7fwdY_wlGlGHe_tdVftHK"};

const std::optional<std::string> kNull;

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
    ASSERT_TRUE(library_->loaded()) << TOLVANE_LIBRARY << ": " << library_->error();
    ASSERT_NE(natives_.to64frombits, nullptr);
    ASSERT_NE(natives_.encodeRsa, nullptr);
    ASSERT_NE(natives_.encryptPasswd, nullptr);
    ASSERT_NE(natives_.encryptMac, nullptr);
    ASSERT_NE(natives_.encodePasswd, nullptr);
    ASSERT_NE(natives_.isValidateMac, nullptr);
  }
  void TearDown() override {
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
  std::optional<std::string> encodePasswd(const std::string& cipherText,
                                          const std::string& privateBlob,
                                          const std::string& publicBlob) {
    return read(natives_.encodePasswd(jni_.env(), nullptr, jni_.array(cipherText),
                                      jni_.array(privateBlob), jni_.array(publicBlob)));
  }
  bool isValidateMac(const std::string& text, const std::string& cipherText,
                     const std::string& privateBlob) {
    return natives_.isValidateMac(jni_.env(), nullptr, jni_.array(text), jni_.array(cipherText),
                                  jni_.array(privateBlob)) == JNI_TRUE;
  }

  static LoadedLibrary* library_;
  static Natives natives_;
  FakeJni jni_;
};

LoadedLibrary* TolvaneLibrary::library_ = nullptr;
Natives TolvaneLibrary::natives_ = {};

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

TEST_F(TolvaneLibrary, To64FromBits) {
  using namespace std::string_literals;
  const struct {
    std::string bits;
    std::optional<std::string> encoded;
  } cases[] = {
      {"a", "BW.."},
      {"ab", "BQj."},
      {"abc", "BQ9u"},
      {"Hello, World!", "3kD5SkF5jI4mArKHjW.."},
      {"\xFD\xFE\xFF", "-nh-"},
      {"ab\0cd"s, "BQj."},
      {std::string(1023, 'x'), repeated("1XU7", 341)},  // "xxx" is "1XU7"
      {"", kNull},
      {std::string(1024, 'x'), kNull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to64frombits(c.bits), c.encoded) << c.bits.size() << " bytes";
  }
}

TEST_F(TolvaneLibrary, EncodeRsaUnderFixedKeys) {
  const struct {
    std::string text;
    std::string publicBlob;
    std::optional<std::string> cipherText;
  } cases[] = {
      {"", kA.publicBlob, "_GRqlGA7lV.."},
      {"a", kA.publicBlob, "lwjK_wdi_td."},
      {"0", kA.publicBlob, "lGWi_GBelR.."},
      {"secret", kA.publicBlob, "_waYltBV_qYpltdJ_tRGTwaJfwWpluap"},
      {"p\xC3\xA4sswort", kA.publicBlob, "_wdeluoK_sYKfwAJftAe_sYYltRGltdpTwAGfwj7lqYJlwoJftaG"},
      {std::string(176, '\xFF'), kA.publicBlob,
       "lwlJlGjKludyftAJ_GBi_3YK_wHp_wR7l3YifwWKfwAVTwWplwWq_toylwoVfwaYlGjylwHYftRVf2YKluji_"
       "tdylwAqltWJftHylwH7_uApl3YKftjVlGWe_2YG_GlV_wdVTwaKftRY_wRylwleftAe_GHyfwdp_tliTwaG_wAJ_"
       "uRJTwaKftRJ_uReTwBpluWi_GHylwdKluW7lwAyluW7fwAJlqYY_wjefwB7TwaelwRi_wjGTwjVltj7_"
       "wWGTwBJluRplwoylwjY_uoGluay_GAVfwHYTwaGlwBV_tlVTwaKluHilwdVTwHJ_wHY_ujyfwoKlGjV_2YKluRJ_"
       "tdilsYG_tRKltRGTwa7ltl7ltHKTwaVftjYluoJTwaKlwAqftaiTwai_wAV_GoylwdilGHYlwHy_tlG_GA7TwjV_"
       "wHK_GWJTwRY_GjG_GAyfwAY_GWil2YKltdVluAp_3YKfwAJftAe_sYYlGdeltBiTwaKlGRV_"
       "wlYTwaKlGHJlGjKTwjV_uBe_tWeTwaK_uAe_wA7TwjpfwAVlwjylwaKlule_GWyludqluRifwWy_tAVfwRef3YG_"
       "tlpltRVTwR7ltBKlwdyfwRG_tdKf3Ye_tl7_uBqTwoq_uji_wAyludVlGaG_"
       "tdylwaVlGdVftjylwBYfwj7ltjyfwapfwaKlqYKlwdK_wle_qYKfwaifwWel2YKfwHe_uWi_sYKlGlVluRGf3YJ_"
       "wBilwdqTwaq_tlpltaiTwRYftBpfwBy_Gjqfwaq_2Ye_tdKltayfwli_tWi_qYKluAp_ulJ_"
       "sYKfwjilGd7lsYKftBKftopl2YYlwHJlGWGTwaVluWJ_ud7TwaV_GHqlulpTwApftaKlGoylwaJfwBi_wdylwBe_"
       "toqftdy_wjp_tApf2Y7ltHifwHVTwaKfwa7_tA7TwlY_taGlqYqlwHilwdY"},
      {"", kB.publicBlob, "lwA7_wlJ_V.."},
      {"a", kB.publicBlob, "lwd7fwaqlua."},
      {"0", kB.publicBlob, "_wHJfwWYfd.."},
      {"secret", kB.publicBlob, "lwai_GWJftdylwB7fwB7ftRy_wjqlGdYfW.."},
      {"p\xC3\xA4sswort", kB.publicBlob,
       "lGAp_wBef2YK_toe_tlKl2YKlGliluoq_sYGlwBqftlYTwaelwjVlGaV"},
      {std::string(176, '\xFF'), kB.publicBlob,
       "lwjK_wR7fwjylwBJ_GHY_woy_tjiftAJTwai_taifwa7TwleltHYfwWylGWK_tAG_sYJ_GRJftaJTwAq_"
       "GjGTwailwlKfwliTwailGHKfwRiTwoVftd7_wjyluoKlwHV_2YKltlY_uaK_sYiltdG_GRiTwjG_tjqftHylwRi_"
       "uHG_udylGdifwapl2YiltdV_GjylwWVftH7ltay_uWq_GWJ_3YYftRVltRiTwaJluAVltHylGoGludq_qYKltAK_"
       "ujJf2YY_to7ltoYTwap_ulplwliTwAelGaGftdylwaifwAq_Gdylwj7lwdplGlylwBpltBYfwdylwliltoq_"
       "uAylwBefwWi_uAylwHG_GdG_ujylwailGlJ_wBylwdelwlJlGRyludp_tdilGjylwlilujq_waylwHq_GRiTwap_"
       "GjJ_toJTwailGjplGRJTwapltWVlwA7TwlV_wWelGHylwWpfwWGlwdylwdqfwjelwHy_uji_"
       "tjplqYiftHplwlKTwRY_uoGltaylwdilGl7ltjy_woG_tli_2YYlGWYlGHiTwoK_GoYf3YpltjG_uWqTwae_"
       "udYluaqTwje_uAi_ujylwdilGWGluoy_GWJ_wjJ_2YKlwae_uoelsYJlGAqlwoqTwAV_wBVltWylwBJfwj7_"
       "GdylwBK_wjGfwHyfwBG_GBp_sYi_wRY_uWVTwapltRKlwBeTwjpltRq_uay_GRGlwaJf2YilwHqlGjJTwaJlwaJ_"
       "tBqTwaJ_tBYltRKTwaqftBqlGlpTwaifwWp_wAqTwWVftHiftWylwo7_tWJ_tWylwHVlGAif2YplGlGltHGTwaG_"
       "uWi_GBYTwaYftHG_ujeTwjJ_GdG_GoyftHYlwjJf2YY_tWqlwAy_wjVltae_2YKfwde_wjGTwjG_udJftWylwR7_"
       "to7_GBylwdq_tdi_tA."},
      {"", kC.publicBlob, "lwaK_uaqlV.."},
      {"a", kC.publicBlob, "luWG_uWYfwa."},
      {"0", kC.publicBlob, "luaG_tjp_wj."},
      {"secret", kC.publicBlob, "_wap_GoGltdyftlq_GdqftRylGlqltB7lwA."},
      {"p\xC3\xA4sswort", kC.publicBlob,
       "_wBJ_toVlGHy_GHJluRG_uWy_wlelGdJlwHyfwB7lGdGltByftdelGAeltA."},
      {std::string(176, '\xFF'), kC.publicBlob,
       "luWqftRq_qYY_GlKfwRY_2YJfwjV_taV_3YplGAY_ta7_2Y7ftHY_GBplsYq_taeftj7_sYilwl7_uAV_"
       "2YpfwoqlujplsYJluBJ_uA7_3Y7_tWp_wjel3Y7lGHVlwdqTwjKlGaJfwdqTwoJ_wBJltaKTwA7_wB7_wWqTwl7_"
       "GW7fwWeTwae_uAqluoeTwBVlwoGlGHGTwlKlwBV_tWqTwlp_wHp_tl7TwlKlGjJlulGTwAVftHKlGlYTwBG_"
       "GaqlGRJTwWe_GWiftjy_GdiftAplGayfwRJluoYlGRyludG_GoVlwayfwdp_wapf3YifwWelwoGl2YG_wdq_taJ_"
       "2Yq_wjVfwWK_qYifwapftj7lqYpftoYftBGl3Yi_wAJ_tR7_sYpftWV_udGl3YJlwlYfwdJ_2YiftlVltRYf3YY_"
       "tlVftail3YJ_GjK_wo7_3YK_GaYftBYlsY7_ujpfwHel3YYlGAi_GH7TwRJlGdGltliTwAe_uj7lGBYTwRY_uRJ_"
       "GjGTwAeltle_tRJTwB7luaVftjKTwA7luWpluRJTwaqluBq_wReTwWGltWK_"
       "wBqTwj7lGRYlulYTwoJltAqltaYTwHqltWpftRiTwAp_GBGfwoJTwaVluBJlGaKTwWVlwjY_udKTwap_"
       "GAGlwjJTwAiltoqftj7TwaqltdiftBqTwBp_wBefwleTwRYfwAV_toeTwaJ_uapluaiTwaYltjplGBYTwlGftaJ_"
       "GB7Twai_waK_wdeTwR7luapltAGTwAJluHGftopTwWK_tW7f2YGlwAelGBGf2Yp_ua7lGdVl2YY_wdK_uBe_"
       "3Y7lwB7fwjef2YpltRp_uWG_3YGluopfwAJ_2YilGHqltBq_2YYluRilGjp_3YJltjpftoVf3Y7ltlp_wlYlsYq_"
       "wjpftjY_2Yi_GAY_GRGl3YY_GBY_uBqf3YG_tBilwoJf3YG_uAVlGaGf3YJltdV_tlplqYG_wWKfwaJf2YGlGWp_"
       "GjJ_V.."},
      // A modulus of zero ("312100": e = 121, n = 00) gives cipher values of 0.
      // (15 digits: three chunks).
      {"secret", "lGaqlwdV", "l2YVTwd."},
      // Too long for the plain form of 765 characters.
      {std::string(250, '\xFF'), kA.publicBlob, kNull},
      // Not a PublicKeyBlob: a first character that is no digit, and too few characters.
      {"secret", "1taqlwjV_Gl7ftBi", kNull},
      {"secret", "lGaqlW..", kNull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeRsa(c.text, c.publicBlob), c.cipherText)
        << c.text.size() << " bytes under " << c.publicBlob;
  }
}

TEST_F(TolvaneLibrary, EncodePasswdMovesAStoredTextUnderAFixedKey) {
  const struct {
    std::string text;  // what the cipher text holds
    std::string cipherText;
    std::string privateBlob;
    std::string publicBlob;
    std::string reencoded;
  } cases[] = {
      {"secret", "_waYltBV_qYpltdJ_tRGTwaJfwWpluap", kA.privateBlob, kB.publicBlob,
       "lwai_GWJftdylwB7fwB7ftRy_wjqlGdYfW.."},
      {"secret", "lwai_GWJftdylwB7fwB7ftRy_wjqlGdYfW..", kB.privateBlob, kC.publicBlob,
       "_wap_GoGltdyftlq_GdqftRylGlqltB7lwA."},
      {"secret", "_wap_GoGltdyftlq_GdqftRylGlqltB7lwA.", kC.privateBlob, kA.publicBlob,
       "_waYltBV_qYpltdJ_tRGTwaJfwWpluap"},
      {"p\xC3\xA4sswort", "_wdeluoK_sYKfwAJftAe_sYYltRGltdpTwAGfwj7lqYJlwoJftaG", kA.privateBlob,
       kC.publicBlob, "_wBJ_toVlGHy_GHJluRG_uWy_wlelGdJlwHyfwB7lGdGltByftdelGAeltA."},
      {"p\xC3\xA4sswort", "_wBJ_toVlGHy_GHJluRG_uWy_wlelGdJlwHyfwB7lGdGltByftdelGAeltA.",
       kC.privateBlob, kB.publicBlob, "lGAp_wBef2YK_toe_tlKl2YKlGliluoq_sYGlwBqftlYTwaelwjVlGaV"},
      {"a", "lwd7fwaqlua.", kB.privateBlob, kA.publicBlob, "lwjK_wdi_td."},
      {"0", "lGWi_GBelR..", kA.privateBlob, kA.publicBlob, "lGWi_GBelR.."},
      {std::string(176, '\xFF'),
       "luWqftRq_qYY_GlKfwRY_2YJfwjV_taV_3YplGAY_ta7_2Y7ftHY_GBplsYq_taeftj7_sYilwl7_uAV_"
       "2YpfwoqlujplsYJluBJ_uA7_3Y7_tWp_wjel3Y7lGHVlwdqTwjKlGaJfwdqTwoJ_wBJltaKTwA7_wB7_wWqTwl7_"
       "GW7fwWeTwae_uAqluoeTwBVlwoGlGHGTwlKlwBV_tWqTwlp_wHp_tl7TwlKlGjJlulGTwAVftHKlGlYTwBG_"
       "GaqlGRJTwWe_GWiftjy_GdiftAplGayfwRJluoYlGRyludG_GoVlwayfwdp_wapf3YifwWelwoGl2YG_wdq_taJ_"
       "2Yq_wjVfwWK_qYifwapftj7lqYpftoYftBGl3Yi_wAJ_tR7_sYpftWV_udGl3YJlwlYfwdJ_2YiftlVltRYf3YY_"
       "tlVftail3YJ_GjK_wo7_3YK_GaYftBYlsY7_ujpfwHel3YYlGAi_GH7TwRJlGdGltliTwAe_uj7lGBYTwRY_uRJ_"
       "GjGTwAeltle_tRJTwB7luaVftjKTwA7luWpluRJTwaqluBq_wReTwWGltWK_"
       "wBqTwj7lGRYlulYTwoJltAqltaYTwHqltWpftRiTwAp_GBGfwoJTwaVluBJlGaKTwWVlwjY_udKTwap_"
       "GAGlwjJTwAiltoqftj7TwaqltdiftBqTwBp_wBefwleTwRYfwAV_toeTwaJ_uapluaiTwaYltjplGBYTwlGftaJ_"
       "GB7Twai_waK_wdeTwR7luapltAGTwAJluHGftopTwWK_tW7f2YGlwAelGBGf2Yp_ua7lGdVl2YY_wdK_uBe_"
       "3Y7lwB7fwjef2YpltRp_uWG_3YGluopfwAJ_2YilGHqltBq_2YYluRilGjp_3YJltjpftoVf3Y7ltlp_wlYlsYq_"
       "wjpftjY_2Yi_GAY_GRGl3YY_GBY_uBqf3YG_tBilwoJf3YG_uAVlGaGf3YJltdV_tlplqYG_wWKfwaJf2YGlGWp_"
       "GjJ_V..",
       kC.privateBlob, kC.publicBlob,
       "luWqftRq_qYY_GlKfwRY_2YJfwjV_taV_3YplGAY_ta7_2Y7ftHY_GBplsYq_taeftj7_sYilwl7_uAV_"
       "2YpfwoqlujplsYJluBJ_uA7_3Y7_tWp_wjel3Y7lGHVlwdqTwjKlGaJfwdqTwoJ_wBJltaKTwA7_wB7_wWqTwl7_"
       "GW7fwWeTwae_uAqluoeTwBVlwoGlGHGTwlKlwBV_tWqTwlp_wHp_tl7TwlKlGjJlulGTwAVftHKlGlYTwBG_"
       "GaqlGRJTwWe_GWiftjy_GdiftAplGayfwRJluoYlGRyludG_GoVlwayfwdp_wapf3YifwWelwoGl2YG_wdq_taJ_"
       "2Yq_wjVfwWK_qYifwapftj7lqYpftoYftBGl3Yi_wAJ_tR7_sYpftWV_udGl3YJlwlYfwdJ_2YiftlVltRYf3YY_"
       "tlVftail3YJ_GjK_wo7_3YK_GaYftBYlsY7_ujpfwHel3YYlGAi_GH7TwRJlGdGltliTwAe_uj7lGBYTwRY_uRJ_"
       "GjGTwAeltle_tRJTwB7luaVftjKTwA7luWpluRJTwaqluBq_wReTwWGltWK_"
       "wBqTwj7lGRYlulYTwoJltAqltaYTwHqltWpftRiTwAp_GBGfwoJTwaVluBJlGaKTwWVlwjY_udKTwap_"
       "GAGlwjJTwAiltoqftj7TwaqltdiftBqTwBp_wBefwleTwRYfwAV_toeTwaJ_uapluaiTwaYltjplGBYTwlGftaJ_"
       "GB7Twai_waK_wdeTwR7luapltAGTwAJluHGftopTwWK_tW7f2YGlwAelGBGf2Yp_ua7lGdVl2YY_wdK_uBe_"
       "3Y7lwB7fwjef2YpltRp_uWG_3YGluopfwAJ_2YilGHqltBq_2YYluRilGjp_3YJltjpftoVf3Y7ltlp_wlYlsYq_"
       "wjpftjY_2Yi_GAY_GRGl3YY_GBY_uBqf3YG_tBilwoJf3YG_uAVlGaGf3YJltdV_tlplqYG_wWKfwaJf2YGlGWp_"
       "GjJ_V.."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodePasswd(c.cipherText, c.privateBlob, c.publicBlob), c.reencoded)
        << c.text.size() << " bytes to " << c.publicBlob;
    EXPECT_EQ(encodeRsa(c.text, c.publicBlob), c.reencoded);
  }
}

TEST_F(TolvaneLibrary, IsValidateMacUnderFixedKeys) {
  const struct {
    std::string text;
    std::string cipherText;
    std::string privateBlob;
    bool valid;
  } cases[] = {
      {"secret", "_waYltBV_qYpltdJ_tRGTwaJfwWpluap", kA.privateBlob, true},
      {"secret", "lwai_GWJftdylwB7fwB7ftRy_wjqlGdYfW..", kB.privateBlob, true},
      {"secret", "_wap_GoGltdyftlq_GdqftRylGlqltB7lwA.", kC.privateBlob, true},
      {"", "_GRqlGA7lV..", kA.privateBlob, true},
      {"0", "lGWi_GBelR..", kA.privateBlob, true},
      {"secret", "_waYltBV_qYpltdJ_tRGTwaJfwWpluap", kB.privateBlob, false},
      {"secreT", "_waYltBV_qYpltdJ_tRGTwaJfwWpluap", kA.privateBlob, false},
      {"secret", "lwai_GWJftdylwB7fwB7ftRy_wjqlGdYfW..", kA.privateBlob, false},
      {"a", "_GRqlGA7lV..", kA.privateBlob, false},
      {"secret", "", kA.privateBlob, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidateMac(c.text, c.cipherText, c.privateBlob), c.valid)
        << c.text << " / " << c.cipherText << " / " << c.privateBlob;
  }
}

// Generated pairs: what the library encrypts under a fresh pair it decrypts again, and moves under
// a fixed key to exactly what the fixed table gives.
TEST_F(TolvaneLibrary, GeneratedPairsRoundTrip) {
  const struct {
    std::string text;
    std::string underA;
  } cases[] = {
      {"secret", "_waYltBV_qYpltdJ_tRGTwaJfwWpluap"},
      {"p\xC3\xA4sswort", "_wdeluoK_sYKfwAJftAe_sYYltRGltdpTwAGfwj7lqYJlwoJftaG"},
      {"0", "lGWi_GBelR.."},
  };
  for (const auto& c : cases) {
    const auto pair = fieldsOf(encryptPasswd(c.text).value_or(""));
    ASSERT_EQ(pair.size(), 2u) << c.text;
    EXPECT_TRUE(isValidateMac(c.text, pair[0], pair[1])) << c.text;
    EXPECT_FALSE(isValidateMac(c.text + "x", pair[0], pair[1])) << c.text;
    EXPECT_EQ(encodePasswd(pair[0], pair[1], kA.publicBlob), c.underA) << c.text;

    const auto mac = fieldsOf(encryptMac(c.text, "second").value_or(""));
    ASSERT_EQ(mac.size(), 3u) << c.text;
    EXPECT_TRUE(isValidateMac(c.text, mac[0], mac[2])) << c.text;
    EXPECT_TRUE(isValidateMac("second", mac[1], mac[2])) << c.text;
    EXPECT_EQ(encodePasswd(mac[0], mac[2], kA.publicBlob), c.underA) << c.text;
  }
}

}  // namespace
