#include "support/post_news_server.h"

#include <poll.h>
#include <sys/socket.h>

#include <memory>

namespace {

std::string IdOf(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.empty()) break;
    if (line.size() > 11 && (line.compare(0, 11, "Message-ID:") == 0 || line.compare(0, 11, "Message-Id:") == 0)) {
      std::size_t open = line.find('<'), close = line.find('>');
      if (open != std::string::npos && close != std::string::npos) return line.substr(open, close - open + 1);
    }
  }
  return "";
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct Script {
  PostServerPlan Plan;  // Held grows as articles are stored
  PostServerLog& Log;
  bool Dropped = false;

  std::string StatAnswer(const std::string& line) {
    if (Plan.StatUnknown) return "500 what is STAT?\r\n";
    std::string id = line.substr(5);
    return Plan.Held.count(id) ? "223 0 " + id + "\r\n" : "430 no such article\r\n";
  }

  // The STATs read so far and answered together, after as many as the plan
  // wants came without an answer (a client that waits for each never gets
  // one: the test sees it as a timeout and StatsCameTogether false).
  void AnswerStats(FakeSession& s, std::string first) {
    std::vector<std::string> lines = {std::move(first)};
    while (static_cast<int>(lines.size()) < Plan.PipelinedStats) {
      pollfd p{s.Socket, POLLIN, 0};
      bool buffered = s.Buffer.find('\n') != std::string::npos;
      if (!buffered && ::poll(&p, 1, 2000) != 1) {
        Log.StatsCameTogether = false;
        break;
      }
      std::string line = FakeReadLine(s);
      Log.Commands.push_back(line);
      if (line.rfind("STAT ", 0) != 0) {
        Log.StatsCameTogether = false;
        break;
      }
      lines.push_back(line);
    }
    std::string answers;
    for (const std::string& line : lines) answers += StatAnswer(line);
    FakeSend(s, answers);
  }

  void Post(FakeSession& s) {
    FakeSend(s, "340 send it\r\n");
    std::vector<std::string> lines = FakeReadBlock(s);
    // A text the line lost before its "." is no article: a server keeps none of it.
    if (s.Received.empty() || s.Received.back() != ".") return;
    Log.Articles.push_back(Joined(lines));
    std::string id = IdOf(lines);
    if (Plan.DropsAfterFirstText && !Dropped) {
      Dropped = true;
      ++Log.Copies[id];
      Plan.Held.insert(id);
      ::shutdown(s.Socket, SHUT_RDWR);
      return;
    }
    if (!Plan.PostAnswer.empty()) {
      FakeSend(s, Plan.PostAnswer + "\r\n");
      return;
    }
    if (Plan.Held.count(id) && !Plan.TakesSecondCopies) {
      FakeSend(s, "441 435 duplicate\r\n");
      return;
    }
    ++Log.Copies[id];
    Plan.Held.insert(id);
    FakeSend(s, "240 article posted\r\n");
  }

  void Run(FakeSession& s) {
    FakeSend(s, "200 posting server ready\r\n");
    for (;;) {
      std::size_t before = s.Received.size();
      std::string line = FakeReadLine(s);
      if (s.Received.size() == before) return;
      Log.Commands.push_back(line);
      if (line == "CAPABILITIES") {
        FakeSend(s, "101 list\r\nVERSION 2\r\nREADER\r\nPOST\r\n" +
                        std::string(Plan.User.empty() ? "" : "AUTHINFO USER\r\n") + ".\r\n");
      } else if (line == "AUTHINFO USER " + Plan.User) {
        FakeSend(s, "381 password please\r\n");
      } else if (line == "AUTHINFO PASS " + Plan.Password) {
        FakeSend(s, "281 welcome\r\n");
      } else if (line.rfind("STAT ", 0) == 0) {
        AnswerStats(s, line);
      } else if (line == "POST") {
        Post(s);
        if (Dropped && s.Connection == 1) return;
      } else if (line == "QUIT") {
        FakeSend(s, "205 bye\r\n");
        return;
      } else {
        FakeSend(s, "500 unknown command\r\n");
      }
    }
  }
};

}  // namespace

void StartPostServer(FakeNntpServer& server, const PostServerPlan& plan, PostServerLog& log, int connections) {
  auto script = std::make_shared<Script>(Script{plan, log});
  StartFakeServer(server, [script](FakeSession& s) { script->Run(s); }, false, connections);
}
