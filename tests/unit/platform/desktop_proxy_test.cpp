// Tests of the desktop proxy read from the environment: which variable wins and how its value
// reads as host and port.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "support/test_support.h"

namespace {

TEST(DesktopProxyTest, TheFirstVariableWithAHostGivesHostAndPort) {
  using Value = std::optional<std::string>;
  struct Case {
    Value https, httpsUpper, http, httpUpper;
    bool found;
    std::string host, port;
    const char* why;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}, {}, false, "", "", "no variable"},
      {"http://user:secret@proxy.example:3128/",
       {},
       {},
       {},
       true,
       "proxy.example",
       "3128",
       "scheme, credentials and path are dropped"},
      {{}, "https://secure.example:443", {}, {}, true, "secure.example", "443", "HTTPS_PROXY"},
      {{}, {}, "10.0.0.1:8080", {}, true, "10.0.0.1", "8080", "http_proxy without a scheme"},
      {{}, {}, {}, "upper.example:81", true, "upper.example", "81", "HTTP_PROXY comes last"},
      {"first.example:1",
       "second.example:2",
       "third.example:3",
       {},
       true,
       "first.example",
       "1",
       "https_proxy before the others"},
      {{},
       "second.example:2",
       "third.example:3",
       {},
       true,
       "second.example",
       "2",
       "HTTPS_PROXY before http_proxy"},
      {"", {}, "plain.example:8", {}, true, "plain.example", "8", "an empty variable is skipped"},
      {"http://:8080",
       {},
       "next.example:9",
       {},
       true,
       "next.example",
       "9",
       "a value without a host is skipped"},
      {"proxy.example", {}, {}, {}, true, "proxy.example", "80", "no port means 80"},
      {"proxy.example:/", {}, {}, {}, true, "proxy.example", "80", "an empty port means 80"},
      {"http://u:p@ss@host.example:7",
       {},
       {},
       {},
       true,
       "host.example",
       "7",
       "the host follows the last @"},
      {"http://:1", {}, {}, "/", false, "", "", "no value names a host"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv https("https_proxy", c.https), httpsUpper("HTTPS_PROXY", c.httpsUpper),
        http("http_proxy", c.http), httpUpper("HTTP_PROXY", c.httpUpper);
    std::string host = "stale", port = "stale";
    EXPECT_EQ(platform::ProxyFromEnvironment(host, port), c.found) << c.why;
    EXPECT_EQ(host, c.host) << c.why;
    EXPECT_EQ(port, c.port) << c.why;
  }
}

}  // namespace
