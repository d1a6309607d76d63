// The web-address launcher: which addresses may reach the browser, what the opener gets,
// and the start of a program without a shell whose end is collected. No browser starts:
// the opener is replaced, and the programs started are "test" and "false".
#include "platform/url_launcher.h"

#include <optional>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/debug_out.h"
#include "support/debug_capture.h"

namespace {

class UrlLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debugCapture_.emplace(debug);
    sys::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return openerSucceeds;
    });
  }
  void TearDown() override {
    sys::SetUrlOpener(nullptr);
    debugCapture_.reset();
  }

  std::vector<std::string> opened;
  bool openerSucceeds = true;
  std::string debug;
  std::optional<testsupport::DebugCapture> debugCapture_;
};

TEST_F(UrlLauncherTest, OnlyHttpAndHttpsAddressesWithAHostReachTheOpener) {
  struct Case {
    std::string url;
    bool opens;
  } cases[] = {
      {"http://example.com", true},
      {"https://example.com/a?b=c#d", true},
      {"HTTPS://Example.com", true},
      {"hTTp://user@example.com:8080/", true},
      {"http://[::1]:8080/", true},
      {"http://a b", true},  // one argument to the opener, never split by a shell
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"  http://x", false},  // the scheme must stand at the very start
      {"mailto:a@b.c", false},
      {"ftp://example.com", false},
      {"http:example.com", false},
      {"/usr/bin/xterm", false},
      {"-oProxyCommand=x http://x", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"https://?q", false},
      {"http://user@:80/", false},
      {"http://[]/", false},
      {"http://[::1/", false},
      {"http://a\nb", false},
      {"http://a\rb", false},
      {"http://a\tb", false},
      {std::string("http://a\0b", 10), false},
      {"http://a\x7f", false},
      {"http://a\x81", false},  // a lead byte without its second byte is no text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    debug.clear();
    EXPECT_EQ(sys::OpenWebAddress(c.url), c.opens);
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    // A refusal says why; an address that opens says nothing.
    EXPECT_EQ(debug.empty(), c.opens) << debug;
    EXPECT_EQ(sys::WebAddressRefusal(c.url).empty(), c.opens);
  }
}

TEST_F(UrlLauncherTest, CodePage932AddressesReachTheOpenerAsUtf8AndAFailedOpenerIsReported) {
  // "あ" in code page 932 and in UTF-8.
  EXPECT_TRUE(sys::OpenWebAddress("http://example.com/\x82\xa0"));
  EXPECT_EQ(opened, std::vector<std::string>{"http://example.com/\xe3\x81\x82"});
  openerSucceeds = false;
  EXPECT_FALSE(sys::OpenWebAddress("http://example.com"));
  EXPECT_NE(debug.find("could not be started"), std::string::npos) << debug;
}

// Starts the program with one argument and waits until the launcher's own wait has
// collected it; gives its wait status.
int RunDetached(const char* program, const std::string& arg) {
  // Shared with the waiting thread, which may still be inside set_value when get returns.
  auto done = std::make_shared<std::promise<int>>();
  std::future<int> status = done->get_future();
  if (!sys::SpawnDetached(program, arg, [done](int s) { done->set_value(s); })) return -2;
  return status.get();
}

TEST_F(UrlLauncherTest, ProgramsStartWithoutAShellAndAreCollected) {
  struct Case {
    const char* program;
    std::string arg;
    int exitCode;
  } cases[] = {
      // "test STRING" is true for a non-empty string; had the argument been split at the
      // space or the semicolon, "test" would see more words and fail.
      {"test", "http://a b", 0},
      {"test", "http://a;false", 0},
      {"test", "$(false)", 0},
      {"false", "http://x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    int status = RunDetached(c.program, c.arg);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
  }
  // Every child has been collected: none is left to wait for.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(UrlLauncherTest, AProgramThatCannotStartIsReported) {
  EXPECT_FALSE(sys::SpawnDetached("orvanta-no-such-program", "http://x"));
  EXPECT_NE(debug.find("cannot start orvanta-no-such-program"), std::string::npos) << debug;
}

}  // namespace
