// Connect against a loopback TLS server: the request on the wire, every outcome, the mount script.
#include <memory>
#include <string>
#include <vector>

#include "framework/text.h"
#include "signin/kd_connect.h"
#include "tests/signin/signin_fixture.h"
#include "tests/support/tls_server.h"

namespace signin_test {
namespace {

using testing_support::AnswerScript;
const std::string kHost = "bob." KELDARA_SERVICE_DOMAIN;
const std::string kFirewall = "This could be due to a Firewall blocking access to the Service";
const std::string kSupport = "If the problem persists, please contact " KELDARA_SUPPORT_ADDRESS;
const std::string kNoAnswer = "Unable to contact Keldara Server";
const std::string kUnexpected = "Unable to Connect";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text = lines.at(0);
  for (std::size_t i = 1; i < lines.size(); ++i) text += fw::EndOfLine().Bytes() + lines[i];
  return text;
}

class ConnectTest : public SignInTest {
 protected:
  ConnectTest() : trust_(ca_.BundlePath()) { p().routes[kHost] = server_.port(); }
  /// Types the credentials (so the input rule enables Connect) and presses it.
  void Press(const std::string& user, const std::string& pass) {
    User()->SetText(user);
    Pass()->SetText("");
    Pass()->SetText(pass);
    Connect()->Push();
  }

  testing_support::TestCertificateAuthority ca_;
  testing_support::TrustFileScope trust_;
  testing_support::TlsServer server_{ca_.Issue({kHost}), AnswerScript::Status(500, "")};
};

TEST_F(ConnectTest, EveryFailureShowsItsTextAndRestoresTheWindow) {
  struct Row {
    AnswerScript answer;
    bool resolves;
    std::string text;
    bool connectAfter;
  };
  const std::vector<Row> rows = {
      {AnswerScript::Status(200, "<p>Error 14045</p>"), true, "Incorrect Username", false},
      {AnswerScript::Status(200, std::string(std::size_t{2} << 20, ' ') + "404"), true,
       "Incorrect Username", false},
      {AnswerScript::Status(200, ""), true,
       Lines({kUnexpected, "", kFirewall, kSupport, "Code: 200"}), true},
      {AnswerScript::Status(302, ""), true,
       Lines({kUnexpected, "", kFirewall, kSupport, "Code: 302"}), true},
      {AnswerScript::Status(404, "404"), false, Lines({kUnexpected, "", kSupport, "Code: 404"}),
       true},
      {AnswerScript::Status(500, ""), true,
       Lines({kUnexpected, "", kFirewall, kSupport, "Code: 500"}), true},
      {AnswerScript::Status(401, ""), true, "Incorrect Password", false},
      {AnswerScript::Status(403, ""), true, "Username not Found", false},
      {AnswerScript::CloseWithoutAnswer(), true,
       Lines({kNoAnswer, "", kFirewall, kSupport, "Code: 0"}), true},
      {AnswerScript::CloseWithoutAnswer(), false,
       Lines({kNoAnswer, "", "Please check your Internet Connection and Try Again", "Code: 0"}),
       true},
      {AnswerScript::Answer("HTTP/1.0 OK 200\r\n\r\n404"), true,
       Lines({kNoAnswer, "", kFirewall, kSupport, "Code: 0"}), true},
      {AnswerScript::Answer("HTTP/1.0 65937 X\r\n\r\n"), true, "Incorrect Password", false},
      {AnswerScript::Answer("HTTP/1.0 40000 X\r\n\r\n"), true,
       Lines({kUnexpected, "", kFirewall, kSupport, "Code: -25536"}), true},
  };
  Open();
  bool lockedWhileBoxUp = false;
  p().onMsgBox = [&](const std::string&) {
    lockedWhileBoxUp =
        Wheel()->Visible() && !User()->Enabled() && !Pass()->Enabled() && !Connect()->Enabled();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    server_.SetScript(rows[i].answer);
    p().hosts.clear();
    if (rows[i].resolves) p().hosts[KELDARA_MANAGEMENT_HOST] = "192.0.2.1";
    p().messages.clear();
    p().lookups.clear();
    Press("  Bob.Smith@Work  ", "Secret Pw");
    ASSERT_TRUE(server_.WaitForConnections(i + 1));  // a new request for every press
    EXPECT_EQ(p().messages, std::vector<std::string>{rows[i].text});
    EXPECT_TRUE(lockedWhileBoxUp);
    EXPECT_TRUE(!Wheel()->Visible() && User()->Enabled() && Pass()->Enabled());
    EXPECT_EQ(Connect()->Enabled(), rows[i].connectAfter);
    EXPECT_EQ(p().lookups.size(), rows[i].connectAfter ? 1u : 0u);  // asked anew each time
    EXPECT_FALSE(fw::Quitting());
  }
  const auto first = server_.Connections().at(0);
  EXPECT_EQ(first.serverName, kHost);
  EXPECT_EQ(first.request.rfind("GET / HTTP/1.0\r\n", 0), 0u);
  for (const std::string& header : std::vector<std::string>{
           "Host: " + kHost, "Accept: */*", "Accept-Language: en", "User-Agent: Keldara Launcher",
           "Authorization: Basic Ym9iOlNlY3JldCBQdw=="}) {  // "bob:Secret Pw"
    EXPECT_NE(first.request.find("\r\n" + header + "\r\n"), std::string::npos) << header;
  }
  EXPECT_EQ(first.request.size() - first.request.find("\r\n\r\n"), 4u);
}

class SuccessTest : public ConnectTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SuccessTest, RunsTheMountScriptThenTheControlPageWhenAskedThenQuits) {
  server_.SetScript(AnswerScript::Status(501, ""));
  Open();
  if (GetParam()) Get<fw::CheckBox>("chk_control")->Click();
  Press("Bob@Work", " Pa:ss ");
  EXPECT_EQ(ScriptRun(), "https://" + kHost + std::string("\0bob\0 Pa:ss \0|argc=0\n", 21));
  EXPECT_TRUE(p().messages.empty());
  std::vector<std::string> tail = {"quit"};
  if (GetParam()) tail.insert(tail.begin(), "url:http://" + kHost + "/control");
  EXPECT_EQ(std::vector<std::string>(p().log.end() - tail.size(), p().log.end()), tail);
  EXPECT_EQ(p().urls.size(), tail.size() - 1);
  EXPECT_TRUE(Wheel()->Visible() && !User()->Enabled() && !Pass()->Enabled() &&
              !Connect()->Enabled());
  EXPECT_EQ(fw::RuntimeExit(), 0);
}
INSTANTIATE_TEST_SUITE_P(ControlBox, SuccessTest, ::testing::Bool());

TEST_F(ConnectTest, HostileOrOversizedInputNeverSendsTheCredentialElsewhere) {
  // The account name enters the address unescaped, so these reach host "bob" or "evil" (or no
  // host at all); their certificates do not match, so not a byte of the request is sent.
  for (const char* elsewhere : {"bob", "evil"}) p().routes[elsewhere] = server_.port();
  Open();
  for (const std::string& user :
       std::vector<std::string>{"bob/evil", "bob:443", "bob?x", "bob#x", "bob\\evil",
                                "bob\r\nX-Evil: 1", std::string("bob\0evil", 8), "evil%2f"}) {
    Press(user, "Secret Pw");
    EXPECT_EQ(p().messages.back().rfind(kNoAnswer, 0), 0u) << user;
    EXPECT_TRUE(Connect()->Enabled());
  }
  for (const auto& c : server_.Connections()) EXPECT_EQ(c.request, "");

  server_.SetScript(AnswerScript::Status(403, ""));
  Press("bob", std::string("p\r\nX-Evil: 1\0z", 15) + std::string(30000, 'p'));
  ASSERT_TRUE(server_.WaitForConnections(1));
  EXPECT_EQ(server_.Connections()[0].request.find("X-Evil"), std::string::npos);
  EXPECT_EQ(p().messages.back(), "Username not Found");
  Press(std::string(100000, 'B'), std::string(100000, 'p'));  // no such host: no answer
  EXPECT_EQ(p().messages.back().rfind(kNoAnswer, 0), 0u);
}

TEST_F(SignInTest, MountScriptCallPassesEveryElementInOrder) {
  KD_Connect(fw::CreateArray(1, 4, -1));
  EXPECT_EQ(ScriptRun(), "|argc=0\n");
  // Only an integer goes as a number: a text of digits keeps its zeros, a fraction its point.
  auto params = fw::CreateArray(1, 4, 6);
  params->SetItem(0, fw::Variant(int32_t{42}));
  params->SetItem(1, fw::Variant(""));
  params->SetItem(2, fw::Variant(true));
  params->SetItem(3, fw::Variant(" Pw "));
  params->SetItem(4, fw::StringToVariant(fw::String("007")));
  params->SetItem(5, fw::Variant(2.5));  // element 6 stays nil
  KD_Connect(params);
  EXPECT_EQ(ScriptRun(), std::string("42\0\0True\0 Pw \0" "007\0" "2.5\0\0|argc=0\n", 31));
  EXPECT_THROW(KD_Connect(nullptr), fw::NilObjectException);
}

}  // namespace
}  // namespace signin_test
