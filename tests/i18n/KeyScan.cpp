/*
 * Collects the strings in the application's sources that may be translation keys, and reads the
 * language files they are compared with. scanSources() gives each file to the subsystem with the
 * longest matching path and hands its text to scanText(), a small lexer that separates literals
 * from code and comments. What it finds is merged under the subsystem's name, so a caller can pick
 * out the names in checkedSubsystems(). readLanguageFile() and placeholders() work on language
 * files and texts and share no state with the scan.
 */
#include "KeyScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace brenlow::test {

const QList<SubsystemSources> &subsystemSources()
{
    static const QList<SubsystemSources> all = {
        {"core", {"src/core"}},
        {"protocol", {"src/protocol"}},
        {"device", {"src/device"}},
        {"settings", {"src/settings"}},
        {"shell", {"src/shell"}},
        {"app", {"src/app"}},
        {"host", {"src/host"}},
        {"sensing", {"src/sensing"}},
        {"datalogging", {"src/datalogging"}},
        {"control", {"src/control", "src/settings/ControlRuleIcons.cpp", "src/settings/ControlRuleIcons.h"}},
        {"coding", {"src/coding"}},
        {"art", {"src/art"}},
        {"composer", {"src/composer"}},
        // The block editor's page looks its texts up in the same files.
        {"blockpage", {"assets/blockly/page.js"}},
    };
    return all;
}

const QStringList &checkedSubsystems()
{
    // Each name must match one in subsystemSources() letter for letter, since callers use it as a
    // key into the result of scanSources().
    static const QStringList checked = {"core", "protocol", "device", "settings", "shell", "app", "host", "sensing", "datalogging", "control", "coding", "art", "composer", "blockpage"};
    return checked;
}

namespace {

// Code just before a literal that makes it a key handed to translate().
const QRegularExpression &directCall()
{
    // The closing $ ties the call to the literal that follows it. Code ending in
    // translate(QStringLiteral( matches, while translate(flag ? does not, so that literal counts
    // as a possible use and not as a direct key.
    static const QRegularExpression re(QStringLiteral(
        R"((?:^|[^\w])(?:translate|tr)\(\s*(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|QString::fromUtf8|QString)\(\s*)?u?$)"));
    return re;
}

} // namespace

ScannedKeys scanText(const QString &text)
{
    ScannedKeys keys;
    QString code; // the code since the last literal, comments left out
    // Clearing the code after each literal lets directCall() see just what stands between two
    // literals. For a second argument that is a comma and a blank, so it is not taken for a direct
    // key.
    auto addLiteral = [&](const QString &literal) {
        keys.literals.insert(literal);
        if (literal.contains(QLatin1Char(' ')))
            keys.literals.insert(QString(literal).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (directCall().match(code.right(80)).hasMatch())
            keys.direct.insert(literal);
        code.clear();
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return k < n ? text[k] : QChar(); };
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            // The search starts behind the opening pair, so its star cannot serve as the closing
            // one too. An unclosed comment runs to the end of the text.
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        const bool wordBefore = i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_'));
        if (c == QLatin1Char('R') && at(i + 1) == QLatin1Char('"') && !wordBefore) {
            const qsizetype open = text.indexOf(QLatin1Char('('), i + 2);
            if (open < 0)
                break;
            // A raw string ends only at its own delimiter: after R"x( the end is )x", so a plain
            // )" inside stays part of the literal.
            const QString close = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = text.indexOf(close, open + 1);
            if (end < 0)
                break;
            addLiteral(text.mid(open + 1, end - open - 1));
            i = end + close.size();
            continue;
        }
        if (c == QLatin1Char('\'') && !(wordBefore && text[i - 1].isDigit())) {
            // A character literal (a digit separator such as 1'000 is not one).
            qsizetype k = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal; k may then pass n, which ends both loops. Stopping at the line end keeps an
            // unpaired apostrophe from swallowing the lines below.
            while (k < n && text[k] != QLatin1Char('\'') && text[k] != QLatin1Char('\n'))
                k += text[k] == QLatin1Char('\\') ? 2 : 1;
            code += QStringLiteral("' '");
            i = k + 1;
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString literal;
            qsizetype k = i + 1;
            while (k < n && text[k] != QLatin1Char('"')) {
                if (text[k] == QLatin1Char('\\') && k + 1 < n) {
                    const QChar e = text[k + 1];
                    literal += e == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : e == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : e;
                    k += 2;
                } else {
                    literal += text[k++];
                }
            }
            addLiteral(literal);
            i = k + 1;
            continue;
        }
        code += c;
        ++i;
    }
    return keys;
}

QHash<QString, ScannedKeys> scanSources(const QString &sourceDir)
{
    const QDir root(sourceDir);
    QHash<QString, ScannedKeys> out;
    QDirIterator it(root.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        QString owner;
        qsizetype longest = -1;
        // The added slash keeps src/art from claiming a folder such as src/artwork. For
        // src/settings/ControlRuleIcons.h both src/settings (12 characters) and the full path (31)
        // match, and the longer one gives the file to control.
        for (const SubsystemSources &subsystem : subsystemSources())
            for (const QString &p : subsystem.paths)
                if ((relative == p || relative.startsWith(p + QLatin1Char('/'))) && p.size() > longest) {
                    owner = subsystem.name;
                    longest = p.size();
                }
        if (owner.isEmpty())
            owner = QStringLiteral("other");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const ScannedKeys found = scanText(QString::fromUtf8(file.readAll()));
        ScannedKeys &keys = out[owner];
        keys.literals.unite(found.literals);
        keys.direct.unite(found.direct);
    }
    // Scripts outside the C++ sources, named one by one: their double-quoted
    // literals are read as C++ ones (the page keeps its keys in double quotes
    // and hands them to a translate() of its own).
    for (const SubsystemSources &subsystem : subsystemSources())
        for (const QString &p : subsystem.paths) {
            if (p.startsWith(QStringLiteral("src/")))
                continue;
            QFile file(root.filePath(p));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const ScannedKeys found = scanText(QString::fromUtf8(file.readAll()));
            ScannedKeys &keys = out[subsystem.name];
            keys.literals.unite(found.literals);
            keys.direct.unite(found.direct);
        }
    return out;
}

QList<std::pair<QString, QString>> readLanguageFile(const QString &path, bool *ok)
{
    QList<std::pair<QString, QString>> texts;
    if (ok)
        *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    const QByteArray bytes = file.readAll();
    // ordered_json keeps the keys in file order, where plain json would sort them. The final false
    // turns a syntax error into a discarded value instead of an exception.
    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return texts;
    bool allTexts = true;
    for (const auto &[key, value] : json.items()) {
        if (!value.is_string()) {
            // One value that is not a string makes ok false, but the other texts are still
            // returned.
            allTexts = false;
            continue;
        }
        texts.append({QString::fromStdString(key), QString::fromStdString(value.get<std::string>())});
    }
    if (ok)
        *ok = allTexts;
    return texts;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(%\d+)"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    // Sorted, "%2 von %1" and "%1 of %2" give equal lists. Repeats stay, so a text with %1 twice
    // differs from one with it once.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace brenlow::test
