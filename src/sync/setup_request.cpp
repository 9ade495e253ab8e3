#include "sync/setup_request.h"

#include <cctype>
#include <string_view>

#include "base/numbers.h"
#include "base/text.h"

namespace {
bool IsLoopbackHost(std::string_view host) {
  if (host == "::1" || SameIgnoringCase(host, "localhost")) return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

// The packet identifier is line 4 of the configuration and the name of
// every file of the setup: at most 8 letters, digits, "-" or "_", the
// first a letter or digit (`qwksync -X` would be an option).
std::string CheckedName(const std::string& name, std::string& why) {
  bool fits = !name.empty() && name.size() <= 8 && std::isalnum(static_cast<unsigned char>(name[0]));
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) fits = false;
  if (!fits)
    why = "the name '" + name + "' must be 1 to 8 letters, digits, '-' or '_', beginning with a letter or digit (it names the packet, NAME.QWK)";
  return UpperCase(name);
}

// "--user NAME" or "--user=NAME": the value, and i moved past it.
bool OptionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& option, std::string& value,
                 std::string& why) {
  const std::string& a = args[i];
  if (a.starts_with(option + "=")) {
    value = a.substr(option.size() + 1);
  } else if (a == option) {
    if (i + 1 >= args.size()) {
      why = option + " needs a value";
      return true;
    }
    value = args[++i];
  } else {
    return false;
  }
  if (value.empty() && why.empty()) why = option + " needs a value";
  return true;
}
}  // namespace

NewsServerUrl ReadNewsServerUrl(const std::string& url, std::string& why) {
  NewsServerUrl server;
  std::string_view rest = url;
  if (rest.starts_with("nntps://")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("nntp://")) {
    server.Tls = false;
    rest.remove_prefix(7);
  } else {
    why = "the server '" + url + "' must be an nntps://host[:port] or nntp://host[:port] address";
    return server;
  }
  if (rest.ends_with("/")) rest.remove_suffix(1);
  std::string_view port;
  if (rest.starts_with("[")) {
    std::size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      why = "the server '" + url + "' opens a '[' it does not close";
      return server;
    }
    server.Host = rest.substr(1, close - 1);
    rest.remove_prefix(close + 1);
    if (rest.starts_with(":")) port = rest.substr(1);
    else if (!rest.empty()) why = "the server '" + url + "' has something after its host";
  } else {
    std::size_t colon = rest.find(':');
    server.Host = rest.substr(0, colon);
    if (colon != std::string_view::npos) port = rest.substr(colon + 1);
  }
  if (why.empty() && (server.Host.empty() || server.Host.find_first_of("/@?#[]") != std::string::npos ||
                      HasBlankOrControl(server.Host) || server.Host.size() > 253))
    why = "the server '" + url + "' names no host (nntps://news.example.net, for example)";
  server.Port = server.Tls ? 563 : 119;
  if (why.empty() && !port.empty()) {
    long number = 0;
    if (!WholeNumber<long>(port, 1, 65535, number))
      why = "the port of '" + url + "' must be a number from 1 to 65535";
    server.Port = static_cast<int>(number);
  }
  server.Loopback = IsLoopbackHost(server.Host);
  return server;
}

SetupRequest ReadSetupRequest(const std::vector<std::string>& args, std::string& why) {
  SetupRequest request;
  std::vector<std::string> plain;
  bool options = true;
  for (std::size_t i = 0; i < args.size() && why.empty(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--init") {
    } else if (options && (OptionValue(args, i, "--user", request.User, why) ||
                           OptionValue(args, i, "--from", request.From, why))) {
    } else if (options && a.starts_with("-") && a.size() > 1) {
      why = "unknown option '" + a + "'";
    } else {
      plain.push_back(a);
    }
  }
  if (!why.empty()) return request;
  if (plain.size() < 3) {
    why = "--init needs a name, the news server and at least one group";
    return request;
  }
  request.Name = CheckedName(plain[0], why);
  if (!why.empty()) return request;
  request.Server = ReadNewsServerUrl(plain[1], why);
  if (!why.empty()) return request;
  for (std::size_t i = 2; i < plain.size() && why.empty(); ++i) {
    const std::string& group = plain[i];
    if (group.empty() || group.find_first_of(",:!*?[") != std::string::npos || HasBlankOrControl(group))
      why = "the group '" + group + "' is not a newsgroup name (comp.os.linux.misc, for example)";
    request.Groups.push_back(group);
  }
  if (why.empty() && !request.From.empty() &&
      (request.From.find('@') == std::string::npos || HasBlankOrControl(request.From) ||
       request.From.find_first_of("<>()") != std::string::npos))
    why = "--from wants an e-mail address (jane@example.org, for example), not '" + request.From + "'";
  // Each value becomes a line of a settings file: a blank or a control byte
  // would split it or fold another line in.
  if (why.empty() && (HasBlankOrControl(request.User) || request.User.size() > 255))
    why = "--user wants your account's name: at most 255 characters, no blanks";
  return request;
}
