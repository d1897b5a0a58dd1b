// Tests of the system proxy: ProxyServer parsing, the Internet Settings in the registry store,
// the desktop's proxy variables as the fallback, and the once-per-run discovery.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/SignApp.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace {

struct Entry {
  bool ok = false;
  std::string host, port;
};

Entry Parse(const std::string& value, const std::string& prefix) {
  Entry e;
  e.ok = ProxyDiscovery::ParseProxyEntry(value, prefix, e.host, e.port);
  return e;
}

constexpr char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// A private registry store and no proxy variables from the environment of the test run.
class SystemProxyTest : public ::testing::Test {
 protected:
  void SetDword(const char* name, DWORD value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
  }
  void SetText(const char* name, const std::string& text, DWORD type = REG_SZ) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }

  test::TempDir dir;
  test::ScopedEnv registry{"SIGNUP_REGISTRY", dir.File("registry.db")};
  test::NoDesktopProxy noProxy;
  ProxyDiscovery settings;
  std::string host, port;
};

}  // namespace

TEST(ParseProxyEntryTest, ReadsTheShapesOfProxyServer) {
  Entry e = Parse("10.1.2.3:8080", "");
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.host, "10.1.2.3");
  EXPECT_EQ(e.port, "8080");

  e = Parse("10.1.2.3", "");
  EXPECT_EQ(e.port, "80") << "no port means 80";

  e = Parse("http=10.1.2.3:8080;https=10.1.2.4:443", "https=");
  EXPECT_EQ(e.host, "10.1.2.4");
  EXPECT_EQ(e.port, "443");

  e = Parse("https=10.1.2.4:443;http=10.1.2.3:8080", "https=");
  EXPECT_EQ(e.port, "443") << "the port is cut at the semicolon";

  e = Parse("http=10.1.2.3:8080;ftp=10.1.2.5:21", "https=");
  EXPECT_FALSE(e.ok);
  e = Parse("http=10.1.2.3:8080;ftp=10.1.2.5:21", "http=");
  EXPECT_EQ(e.host, "10.1.2.3");
  EXPECT_EQ(e.port, "8080");

  e = Parse("http=10.1.2.3;ftp=10.1.2.5:21", "http=");
  EXPECT_EQ(e.host, "10.1.2.3") << "an entry without a port ends at its semicolon";
  EXPECT_EQ(e.port, "80") << "the ftp entry's port is not taken";

  e = Parse("http=:8080", "http=");
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.host, "") << "an empty host is reported as such";

  EXPECT_FALSE(Parse("", "").ok);
  EXPECT_FALSE(Parse("HTTP=10.1.2.3", "http=").ok) << "the prefix is case-sensitive";
}

TEST_F(SystemProxyTest, ReadsAnEnabledProxyFromTheStore) {
  SetDword("ProxyEnable", 1);
  SetText("ProxyServer", "http=10.1.2.3:8080;https=10.1.2.4:443");
  EXPECT_EQ(settings.ReadSystemProxy(host, port), CSignSettings::kConnProxyInEffect);
  EXPECT_EQ(host, "10.1.2.4");
  EXPECT_EQ(port, "443");
}

TEST_F(SystemProxyTest, AProxyEnableThatIsNotADwordCountsAsOff) {
  SetText("ProxyEnable", "1");
  SetText("ProxyServer", "10.1.2.3:8080", REG_EXPAND_SZ);
  EXPECT_EQ(settings.ReadSystemProxy(host, port), 0);
  EXPECT_EQ(host, "10.1.2.3") << "the server is still read for the LAN dialog's suggestion";
}

TEST_F(SystemProxyTest, AnOverlongProxyServerYieldsNoProxy) {
  SetDword("ProxyEnable", 1);
  SetText("ProxyServer", std::string(300, 'h') + ":8080");
  EXPECT_EQ(settings.ReadSystemProxy(host, port), CSignSettings::kConnProxyInEffect);
  EXPECT_EQ(host, "");
}

TEST_F(SystemProxyTest, TheDesktopProxyVariablesServeOnlyWhenTheStoreHasNoValues) {
  test::ScopedEnv desktop("http_proxy", "http://user:secret@proxy.example:3128/");
  EXPECT_EQ(settings.ReadSystemProxy(host, port), CSignSettings::kConnProxyInEffect);
  EXPECT_EQ(host, "proxy.example");
  EXPECT_EQ(port, "3128");

  {
    test::ScopedEnv secure("https_proxy", "secure.example");
    settings.ReadSystemProxy(host, port);
    EXPECT_EQ(host, "secure.example") << "https_proxy comes first";
    EXPECT_EQ(port, "80");
  }

  SetDword("ProxyEnable", 0);
  EXPECT_EQ(settings.ReadSystemProxy(host, port), 0) << "a stored value wins over the variables";
  EXPECT_EQ(host, "");
}

TEST_F(SystemProxyTest, DiscoveryRunsOnlyForProtocolAuto) {
  SetDword("ProxyEnable", 1);
  SetText("ProxyServer", "10.1.2.3:8080");

  settings.connectionFlags = CSignSettings::kConnLan;
  settings.DiscoverSystemProxy();
  EXPECT_EQ(settings.connectionFlags, CSignSettings::kConnLan) << "udp: nothing is read";

  settings.connectionFlags = CSignSettings::kConnProtocolAuto;
  settings.DiscoverSystemProxy();
  EXPECT_EQ(settings.connectionFlags, CSignSettings::kConnProtocolAuto | CSignSettings::kConnTcp |
                                          CSignSettings::kConnProxyInEffect);
  EXPECT_EQ(settings.effectiveProxyHost, "10.1.2.3");
  EXPECT_EQ(settings.effectiveProxyPort, "8080");

  SetDword("ProxyEnable", 0);
  settings.DiscoverSystemProxy();
  EXPECT_EQ(settings.connectionFlags, CSignSettings::kConnProtocolAuto | CSignSettings::kConnTcp)
      << "proxy off: TCP, direct";
}
