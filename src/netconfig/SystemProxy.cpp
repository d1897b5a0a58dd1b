// System proxy discovery: the proxy settings of the system's Internet options (or, where the
// store has none, the desktop's proxy variables) for protocol "auto", and the LAN test.
#include <cstdlib>
#include <cstring>

#include "netconfig/ProxyDiscovery.h"
#include "platform/registry.h"

namespace {

constexpr char kInternetSettings[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr DWORD kProxyServerBuffer = 260;

class KeyCloser {
 public:
  explicit KeyCloser(HKEY key) : key_(key) {}
  ~KeyCloser() { RegCloseKey(key_); }
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;

 private:
  HKEY key_;
};

// The desktop's proxy from https_proxy / http_proxy ("http://user:pass@host:port/"): host and
// port, port "80" when none is given. False when no variable names a host.
bool ProxyFromEnvironment(std::string& host, std::string& port) {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view text = value;
    if (size_t scheme = text.find("://"); scheme != std::string_view::npos)
      text.remove_prefix(scheme + 3);
    text = text.substr(0, text.find('/'));
    if (size_t at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);
    size_t colon = text.find(':');
    host = std::string(text.substr(0, colon));
    port = colon == std::string_view::npos ? "80" : std::string(text.substr(colon + 1));
    if (port.empty()) port = "80";
    if (!host.empty()) return true;
  }
  host.clear();
  port.clear();
  return false;
}

}  // namespace

bool ProxyDiscovery::ParseProxyEntry(const std::string& value, const std::string& prefix,
                                     std::string& host, std::string& port) {
  if (value.empty()) return false;
  std::string rest = value;
  if (!prefix.empty()) {
    size_t at = value.find(prefix);
    if (at == std::string::npos) return false;
    rest = value.substr(at + prefix.size());
  }
  // The entry ends at the next ";": a later entry's host or port is not this one's.
  rest = rest.substr(0, rest.find(';'));
  size_t colon = rest.find(':');
  if (colon == std::string::npos) {
    host = rest;
    port = "80";
    return true;
  }
  host = rest.substr(0, colon);
  port = rest.substr(colon + 1);
  port = port.substr(0, port.find(' '));
  return true;
}

WORD ProxyDiscovery::ReadSystemProxy(std::string& host, std::string& port) {
  host.clear();
  port.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kInternetSettings, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return ProxyFromEnvironment(host, port) ? kConnProxyInEffect : 0;
  }
  KeyCloser closer(key);

  WORD flags = 0;
  DWORD enable = 0;
  DWORD size = sizeof(enable);
  DWORD type = REG_NONE;
  LONG enableStatus = RegQueryValueExA(key, "ProxyEnable", nullptr, &type,
                                       reinterpret_cast<LPBYTE>(&enable), &size);
  if (enableStatus == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(enable) && (enable & 1))
    flags = kConnProxyInEffect;

  char server[kProxyServerBuffer + 2] = {};
  size = kProxyServerBuffer;
  type = REG_NONE;
  LONG serverStatus =
      RegQueryValueExA(key, "ProxyServer", nullptr, &type, reinterpret_cast<LPBYTE>(server), &size);
  if (serverStatus == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::string text(server,
                     strnlen(server, size < kProxyServerBuffer ? size : kProxyServerBuffer));
    if (!ParseProxyEntry(text, "https=", host, port) && !ParseProxyEntry(text, "http=", host, port))
      ParseProxyEntry(text, "", host, port);
  }

  // Values in the store decide; a store without them leaves it to the desktop's settings.
  if (enableStatus == ERROR_FILE_NOT_FOUND && serverStatus == ERROR_FILE_NOT_FOUND)
    return ProxyFromEnvironment(host, port) ? kConnProxyInEffect : 0;
  return flags;
}

void ProxyDiscovery::DiscoverSystemProxy() {
  if (!(connectionFlags & kConnProtocolAuto)) return;
  std::string host, port;
  WORD found = ReadSystemProxy(host, port);
  if ((found & kConnProxyInEffect) && !host.empty()) {
    connectionFlags |= kConnTcp | kConnProxyInEffect;
    effectiveProxyHost = host;
    effectiveProxyPort = port;
  } else {
    connectionFlags &= static_cast<uint16_t>(~kConnProxyInEffect);
    connectionFlags |= kConnTcp;
  }
}

bool ProxyDiscovery::IsLanChosen(const std::string& url) const {
  return (connectionFlags & kConnLan) != 0;
}

bool ProxyDiscovery::DiscoverProxyOnce() {
  if (proxyDiscoveryPending != 0) {
    DiscoverSystemProxy();
    proxyDiscoveryPending = 0;
  }
  return true;
}
