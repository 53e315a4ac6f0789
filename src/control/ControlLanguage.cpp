// The rule's names follow the display language.

#include "ControlController.h"

#include "core/Registry.h"
#include "settings/Translations.h"

namespace brenlow {

namespace {

const char *const kConditionKeys[] = {"Off",  "Color", "Animation",    "Animation_speed", "Animation_frame", "Sound",
                                      "Note", "Sound_sweep", "Volume_sweep", "On",         "Toggle",          "Open",
                                      "Close", "Angle", "Speed",        "Angle_sweep",     "Speed_sweep"};
const char *const kConnectorKeys[] = {"Or", "And"};

QHash<QString, QString> textsOf(const QStringList &keys)
{
    QHash<QString, QString> byText;
    // The first key of a text wins, as in the name-to-id tables.
    for (const QString &key : keys) {
        const QString text = translate(key);
        if (!byText.contains(text))
            byText.insert(text, key);
    }
    return byText;
}

QStringList keysOf(std::initializer_list<const char *> keys)
{
    QStringList out;
    for (const char *key : keys)
        out.append(QString::fromLatin1(key));
    return out;
}

// The name in the language in force; a name of no known key stays as it is.
void reexpress(std::optional<QString> &name, const QHash<QString, QString> &keyByText)
{
    if (name && keyByText.contains(*name))
        name = translate(keyByText.value(*name));
}

void reexpress(QStringList &names, const QHash<QString, QString> &keyByText)
{
    for (QString &name : names)
        if (keyByText.contains(name))
            name = translate(keyByText.value(name));
}

} // namespace

void ControlController::connectorsInForce(QList<IfObject> &rows)
{
    // A file keeps its connectors in the language it was saved in. "And" in
    // any language is "And" here; any other word joins as "Or", as the upload
    // reads it.
    const QString andText = translate(QString::fromLatin1(kConnectorKeys[1]));
    const auto *translations = Registry::find<Translations>();
    for (IfObject &row : rows) {
        if (!row.orAndStr || *row.orAndStr == andText)
            continue;
        const bool isAnd = translations && translations->textsInEveryLanguage(QString::fromLatin1(kConnectorKeys[1]))
                                               .contains(*row.orAndStr);
        row.orAndStr = isAnd ? andText : translate(QString::fromLatin1(kConnectorKeys[0]));
    }
}

const QStringList &ControlController::conditionKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const char *key : kConditionKeys)
            out.append(QString::fromLatin1(key));
        return out;
    }();
    return keys;
}

void ControlController::rememberLanguageTexts()
{
    m_outputKeyByText = textsOf(outputKeys());
    m_conditionKeyByText = textsOf(conditionKeys());
    m_connectorKeyByText = textsOf(keysOf({kConnectorKeys[0], kConnectorKeys[1]}));
}

void ControlController::followLanguageChange()
{
    for (IfObject &row : m_ifItems)
        reexpress(row.orAndStr, m_connectorKeyByText);
    for (ThenObject &row : m_thenItems) {
        reexpress(row.chosenOutput, m_outputKeyByText);
        reexpress(row.chosenCondition, m_conditionKeyByText);
    }
    reexpress(m_allowedOutputChosenList, m_outputKeyByText);
    for (auto *list : {&m_outputDisplayList, &m_outputSoundList, &m_output5VOutputsList, &m_outputContactList,
                       &m_outputServoList})
        if (*list)
            reexpress(**list, m_conditionKeyByText);
    rememberLanguageTexts();
    emit ifItemsChanged();
    emit thenItemsChanged();
    emit allowedListsChanged();
    emit changed();
}

} // namespace brenlow
