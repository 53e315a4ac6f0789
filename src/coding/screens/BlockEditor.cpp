#include "BlockEditor.h"

#include "core/Registry.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brenlow {

BlockEditor &BlockEditor::ensure()
{
    if (auto *editor = Registry::find<BlockEditor>())
        return *editor;
    return Registry::put<BlockEditor>(createBlockEditor());
}

QString BlockEditor::getCodeScript() { return QStringLiteral("window.getCode()"); }

QString BlockEditor::takeCodeScript() { return QStringLiteral("window.takeCode()"); }

QString BlockEditor::sendTempUnitScript(const QString &label)
{
    // A JSON string literal, written by the JSON writer: quotes, backslashes,
    // line breaks and the script-closing characters come out escaped.
    const QByteArray array = QJsonDocument(QJsonArray{label}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    return QStringLiteral("window.sendTempUnit(%1)").arg(literal);
}

QString BlockEditor::readJsonFromHostScript(const QString &json)
{
    return QStringLiteral("window.readJsonFromHost(%1)").arg(json);
}

QString BlockEditor::sendJsonToHostScript() { return QStringLiteral("JSON.stringify(window.sendJsonToHost())"); }

} // namespace brenlow
