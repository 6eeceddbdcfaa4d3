// The command ids: every id that a menu, accelerator table or toolbar of res/ui names has its
// one name in res/command_ids.h.
#include "res/command_ids.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {
const QString kRes = QStringLiteral(QVX_TEST_DATA_DIR "/../../res");

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // EXPECT, since ASSERT needs a function that returns void: a file that fails to open is reported
  // and then read as empty.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// The names of the header's command namespaces with their values; a name given by another
// name takes that one's value. Numbers given twice are listed in repeated.
struct HeaderIds {
  std::map<std::string, unsigned> byName;
  std::set<unsigned> values, repeated;
};

HeaderIds ParseHeader() {
  const std::string text = ReadFile(kRes + "/command_ids.h").toStdString();
  HeaderIds ids;
  // A block runs to the first closing brace, so these namespaces must hold no braces of their own,
  // not even in comments.
  const std::regex block(R"(namespace (cmd|browser) \{([^}]*)\})");
  const std::regex entry(R"((\w+) = (\w+))");
  for (std::sregex_iterator b(text.begin(), text.end(), block), end; b != end; ++b) {
    const std::string body = (*b)[2];
    for (std::sregex_iterator e(body.begin(), body.end(), entry); e != end; ++e) {
      const std::string name = (*b)[1].str() + "::" + (*e)[1].str(), value = (*e)[2];
      // A leading digit marks a number. std::stoul reads it as decimal, so the header has to write
      // its ids that way.
      if (std::isdigit(static_cast<unsigned char>(value[0]))) {
        const unsigned v = static_cast<unsigned>(std::stoul(value));
        if (!ids.values.insert(v).second) ids.repeated.insert(v);
        ids.byName[name] = v;
      } else {
        // The value is another name. It is looked up in the same namespace among the names read so
        // far, so the header must define it first; its number does not count as repeated.
        const auto same = ids.byName.find((*b)[1].str() + "::" + value);
        EXPECT_NE(same, ids.byName.end()) << name << " names " << value << " before it stands";
        if (same != ids.byName.end()) ids.byName[name] = same->second;
      }
    }
  }
  return ids;
}

// Walks the menu tree to its full depth, going into each value of an object, so submenus are found
// whatever their key. emplace keeps the first place an id was met and ignores later ones.
void CollectMenuIds(const QJsonValue& v, std::map<unsigned, std::string>& out, const std::string& table) {
  if (v.isArray()) {
    for (const QJsonValue& item : v.toArray()) CollectMenuIds(item, out, table);
  } else if (v.isObject()) {
    const QJsonObject o = v.toObject();
    if (o.contains("id")) out.emplace(static_cast<unsigned>(o["id"].toInt()), table + " \"" + o["text"].toString().toStdString() + "\"");
    for (const QJsonValue& child : o) CollectMenuIds(child, out, table);
  }
}

// Every id the tables name, with where it stands.
std::map<unsigned, std::string> TableIds() {
  std::map<unsigned, std::string> ids;
  QStringList menus = {kRes + "/ui/menus.json"};
  for (const QString& f : QDir(kRes + "/ui/menus").entryList({"*.json"}, QDir::Files)) menus << kRes + "/ui/menus/" + f;
  for (const QString& f : menus) CollectMenuIds(QJsonDocument::fromJson(ReadFile(f)).object(), ids, f.toStdString());

  const QJsonObject accelerators = QJsonDocument::fromJson(ReadFile(kRes + "/ui/accelerators.json")).object();
  // Each accelerator is an array with the key text at 0 and the command id at 1.
  for (auto table = accelerators.begin(); table != accelerators.end(); ++table)
    for (const QJsonValue& a : table.value().toArray())
      ids.emplace(static_cast<unsigned>(a.toArray()[1].toInt()),
                  "accelerators " + table.key().toStdString() + " " + a.toArray()[0].toString().toStdString());

  const QJsonObject toolbars = QJsonDocument::fromJson(ReadFile(kRes + "/ui/toolbars.json")).object();
  for (auto bar = toolbars.begin(); bar != toolbars.end(); ++bar)
    for (const QJsonValue& button : bar.value().toArray())
      if (button.toInt() != 0) ids.emplace(static_cast<unsigned>(button.toInt()), "toolbar " + bar.key().toStdString());
  return ids;
}
}  // namespace

TEST(CommandIds, HeaderReadsAsTheCompilerSeesIt) {
  const HeaderIds ids = ParseHeader();
  // Guards against patterns that no longer fit the header: with nothing parsed, the search for
  // repeated ids below would pass without checking anything.
  ASSERT_GT(ids.byName.size(), 200u);
  EXPECT_EQ(ids.byName.at("cmd::EditDelete"), cmd::EditDelete);
  EXPECT_EQ(ids.byName.at("cmd::FileNew"), cmd::FileNew);
  EXPECT_EQ(ids.byName.at("cmd::RestLast"), cmd::RestLast);  // given by another name
  EXPECT_EQ(ids.byName.at("browser::OnlineHelp"), browser::OnlineHelp);
}

TEST(CommandIds, EachIdNamedOnce) {
  const HeaderIds ids = ParseHeader();
  for (unsigned v : ids.repeated) ADD_FAILURE() << v << " has two names";
}

TEST(CommandIds, EveryTableIdHasAName) {
  const HeaderIds header = ParseHeader();
  const std::map<unsigned, std::string> tables = TableIds();
  ASSERT_GT(tables.size(), 200u);
  // Here where is the first place that names the id. An id missing from the header is reported
  // once, however many tables use it.
  for (const auto& [id, where] : tables)
    EXPECT_TRUE(header.values.count(id)) << id << " (" << where << ") has no name in res/command_ids.h";
}
