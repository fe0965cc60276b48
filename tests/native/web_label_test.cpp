// The pages' link label: which addresses it may open, what a package asks of it, and how the
// pages lay it out.
#include <gtest/gtest.h>

#include "authoring/package/package_writer.h"
#include "base/language.h"
#include "base/web_address.h"
#include "common/page_tables.h"
#include "package/update_file.h"
#include "ui/pages/document_layout.h"
#include "ui/pages/setup_layout.h"
#include "ui/pages/web_label.h"

namespace sfx::test {
namespace {

// Accepted are http and https in any letter case, with a user, a port or a bracketed IPv6 host,
// and mailto followed by an address.
TEST(WebAddress, OnlyWebPagesAndMailAddressesAreLinks) {
  for (const char* address : {"http://example.com", "https://example.com/a/b?c=1&d=%20#e", "HTTPS://Example.com",
                              "mailto:help@example.com", "https://user@host:8080/", "http://[::1]/"}) {
    EXPECT_TRUE(IsWebLinkAddress(address)) << address;
  }
  // Each refused address carries its reason, which is printed if the address is wrongly accepted.
  const struct {
    std::string address;
    const char* why;
  } refused[] = {
      {"", "empty"},
      {"C:\\Windows\\System32\\cmd.exe", "a program"},
      {"cmd.exe", "a program found on the search path"},
      {"file:///C:/Windows/System32/calc.exe", "a file"},
      {"\\\\server\\share\\setup.exe", "a network file"},
      {"ms-settings:", "another protocol"},
      {"javascript:alert(1)", "another protocol"},
      {"www.example.com", "no scheme: the shell looks for a file first"},
      {"http://", "no host"},
      {"https:///etc/passwd", "no host"},
      {"https://?x", "no host"},
      {"mailto:", "no mail address"},
      {"http:\\\\example.com", "backslashes"},
      {"https://example.com/a b", "a blank"},
      {"https://example.com/\"x", "a quote"},
      {"https://example.com/\tx", "a control character"},
      {"https://example.com/\x7F", "a control character"},
      {"https://example.com/\xE9", "not ASCII"},
      {"https://example.com/" + std::string(kWebAddressMaximum, 'a'), "too long"},
  };
  for (const auto& c : refused) EXPECT_FALSE(IsWebLinkAddress(c.address)) << c.why << ": " << c.address;
  EXPECT_TRUE(IsWebLinkAddress("https://" + std::string(kWebAddressMaximum - 8, 'a'))) << "the longest";
}

// A package written with these settings, read back as the installer reads it.
struct Loaded {
  // The written package bytes, which the reader in Load works on.
  std::vector<uint8_t> Package;
  TUpdateFile Update;
};

// Sets only the three web settings on an otherwise default source, writes the package, and loads
// it through TUpdateFile::LoadFromStream, so each case goes through the installer's own reading.
Loaded Load(const std::string& label, const std::string& address, uint8_t hidden) {
  UpdateSource source;
  source.WebLabel = label;
  source.WebAddress = address;
  source.WebLabelHidden = hidden;
  Loaded loaded{WriteIni(PackageIni(source)), {}};
  ByteReader stream(loaded.Package);
  loaded.Update.LoadFromStream(stream);
  return loaded;
}

// Hiding wins over any text or address, and an address given alone becomes its own text. A refused
// address keeps the package's text but opens nothing. A text with no address falls back to the
// default label, with FromPackage false.
TEST(WebLabel, APackageGivesItATextAndAnAddressOrHidesIt) {
  const struct {
    std::string label, address;
    uint8_t hidden;
    WebLabel expected;
  } cases[] = {
      {"", "", 0, {.Shown = true, .Text = "www.sfxpatch.org", .Address = "", .FromPackage = false}},
      {"Our site", "https://example.com/", 0,
       {.Shown = true, .Text = "Our site", .Address = "https://example.com/", .FromPackage = true}},
      {"", "mailto:a@example.com", 0,
       {.Shown = true, .Text = "mailto:a@example.com", .Address = "mailto:a@example.com", .FromPackage = true}},
      {"", "", 1, {.Shown = false, .Text = "", .Address = "", .FromPackage = true}},
      {"Our site", "https://example.com/", 1, {.Shown = false, .Text = "", .Address = "", .FromPackage = true}},
      // An address that sfxpack would have refused: the text stays, the click opens nothing.
      {"Our site", "C:\\Windows\\System32\\calc.exe", 0,
       {.Shown = true, .Text = "Our site", .Address = "", .FromPackage = true}},
      // A text without an address is no link: the default label stays.
      {"Our site", "", 0, {.Shown = true, .Text = "www.sfxpatch.org", .Address = "", .FromPackage = false}},
  };
  for (const auto& c : cases) {
    // The cases have no names, so the trace shows the label, the address and the hidden flag.
    SCOPED_TRACE(c.label + " | " + c.address + " | " + std::to_string(c.hidden));
    const Loaded loaded = Load(c.label, c.address, c.hidden);
    const WebLabel label = PickWebLabel(loaded.Update);
    EXPECT_EQ(label.Shown, c.expected.Shown);
    EXPECT_EQ(label.Text, c.expected.Text);
    EXPECT_EQ(label.Address, c.expected.Address);
    EXPECT_EQ(label.FromPackage, c.expected.FromPackage);
  }
}

TEST(WebLabel, APackageWithoutTheKeysIsWrittenAsBefore) {
  // A default source sets none of the web settings, so no key in the first section may name them.
  const IniFile file = PackageIni(UpdateSource{});
  for (const auto& value : file.Sections.front().Values) {
    EXPECT_EQ(value.Key.find("Web"), std::string::npos) << value.Key;
  }
}

class WebLabelLayouts : public ::testing::Test {
 protected:
  // The texts of the layouts are compared in English.
  void SetUp() override { SetInterfaceLanguage(kEnglish); }

  // The setup page's label and the document pages' (licence and guide).
  std::vector<ControlLayout> Labels(const TUpdateFile& update) {
    // The setup page's label comes first, then the licence page's and the guide's in that order,
    // which the expected places in the test follow.
    std::vector<ControlLayout> labels{SetupPageLayout(update, kTableDestination).Controls[setup_page::WebLabel]};
    for (DocumentVariant variant : {DocumentVariant::LicenseAgreement, DocumentVariant::UserGuide}) {
      // The document pages take the label that PickWebLabel picks for the package, and layout.Web
      // gives the index of its control, which at checks.
      const DocumentLayout layout = DocumentPageLayout(variant, PickDocumentPageTexts(variant, "x", PickWebLabel(update)));
      labels.push_back(layout.Page.Controls.at(static_cast<std::size_t>(layout.Web)));
    }
    return labels;
  }
};

TEST_F(WebLabelLayouts, APackagesLabelReachesTheButtonsAndAHiddenOneIsNoWindowToClick) {
  TUpdateFile update = TableDescription();
  update.WebLabel = "Northwind on the web";
  update.WebAddress = "https://northwind.example/";
  const std::vector<ControlLayout> shown = Labels(update);
  // The setup page places its label differently from the two document pages, which share one
  // place.
  const std::vector<Bounds> places = {{40, 330, 260, 15}, {10, 335, 290, 15}, {10, 335, 290, 15}};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].Text.Bytes(), "Northwind on the web");
    EXPECT_EQ(shown[i].Place, places[i]);
    // A usable link shows blue and underlined, enabled and visible, on every page.
    EXPECT_EQ(shown[i].TextColour, Blue);
    EXPECT_TRUE(shown[i].Font.Underline);
    EXPECT_TRUE(shown[i].Enabled);
    EXPECT_TRUE(shown[i].Visible);
  }

  // A file address is refused, so the label keeps its text but is disabled.
  update.WebAddress = "file:///C:/evil.exe";
  for (const ControlLayout& label : Labels(update)) {
    EXPECT_EQ(label.Text.Bytes(), "Northwind on the web");
    EXPECT_FALSE(label.Enabled) << "an address the installer refuses opens nothing";
  }

  // Hiding wins even with a text set: the label is neither visible nor enabled, so it cannot be
  // clicked.
  update.WebLabelHidden = 1;
  for (const ControlLayout& label : Labels(update)) {
    EXPECT_FALSE(label.Visible);
    EXPECT_FALSE(label.Enabled);
  }
}

}  // namespace
}  // namespace sfx::test
