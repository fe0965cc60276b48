// An installer signed as a vendor signs it, after sfxpack built it: ctest has
// tests/sign-installer build tests/data/sfxpack/signed.manifest and sign it with a test
// certificate (SFX_SIGNED_INSTALLER). Signed, it runs a whole update as before.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/little_endian.h"
#include "driver/installer_run.h"

namespace sfx::test {
namespace {

constexpr int kCertificateDirectory = 4;

// The host's file as Wine shows it (the host's root is drive Z:).
std::string HostPath(const char* value) {
  std::string path = value;
  if (!path.empty() && path.front() == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The size of the file's certificate table, from its optional header.
uint32_t CertificateTableSize(const std::vector<uint8_t>& file) {
  const uint32_t pe = GetU32(file, 0x3C);
  const bool pe32_plus = GetU16(file, pe + 24) == 0x20B;
  const std::size_t directories = pe + 24 + (pe32_plus ? 112 : 96);
  return GetU32(file, directories + kCertificateDirectory * 8 + 4);
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class SignedInstaller : public InstallerFixture {};

TEST_F(SignedInstaller, RunsAWholeUpdate) {
  const char* signed_installer = std::getenv("SFX_SIGNED_INSTALLER");
  const char* data = std::getenv("SFX_SFXPACK_DATA");
  ASSERT_NE(signed_installer, nullptr) << "run this test through ctest";
  ASSERT_NE(data, nullptr);
  const std::vector<uint8_t> installer = ReadFileBytes(HostPath(signed_installer));
  ASSERT_NE(CertificateTableSize(installer), 0u) << "the installer is not signed";

  // The installer updates the product folder beside it.
  const std::string setup = work_.File("setup.exe");
  WriteFileBytes(setup, installer);
  CreateDirectoryA(work_.File("product").c_str(), nullptr);
  const std::string readme = work_.File("product\\readme.txt");
  WriteFileBytes(readme, ReadFileBytes(HostPath(data) + "\\old\\readme.txt"));

  Program program(setup);
  const std::wstring log = RunToTheEnd(program);
  EXPECT_NE(log.find(L"readme.txt"), std::wstring::npos) << std::string(log.begin(), log.end());
  EXPECT_EQ(Text(ReadFileBytes(readme)), Text(ReadFileBytes(HostPath(data) + "\\new\\readme.txt")));
  EXPECT_EQ(ReadFileBytes(setup), installer) << "the run changed the signed file";
}

}  // namespace
}  // namespace sfx::test
