#pragma once

#include "EchoWait.h"
#include "Notice.h"

#include "core/Json.h"
#include "core/Scheduler.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace brenlow {

// One if-condition of the control rule.
struct IfObject {
    // Row identity within the if rows.
    qint64 id = 0;
    std::optional<qint64> chosenSensor;
    // ">", "<", "> / <", "Falling under" or "Rising above" (untranslated).
    std::optional<QString> chosenCondition;
    // The translated "Or" or "And" that joins the row to the one before; none on the first row.
    std::optional<QString> orAndStr;
    // Bounds as texts in display units; valueB only for "> / <".
    std::optional<QString> valueA;
    std::optional<QString> valueB;

    JsonObject toJson() const;
    // Throws FormatError.
    static IfObject fromJson(const nlohmann::ordered_json &map);
    bool operator==(const IfObject &) const = default;
};

// One then-action of the control rule. Output and condition are translated names.
struct ThenObject {
    qint64 id = 0;
    std::optional<QString> chosenOutput;
    std::optional<QString> chosenCondition;
    // Added with the add button (drawn with a gap above it).
    bool isFirstItem = false;
    std::optional<QString> value1;
    std::optional<QString> value2;
    std::optional<QString> value3;

    // Output and condition are written as their file ids.
    JsonObject toJson() const;
    // Ids turned back into names of the current language (none for unknown ids). Throws FormatError.
    static ThenObject fromJson(const nlohmann::ordered_json &map);
    bool operator==(const ThenObject &) const = default;
};

// The one control rule that the Control screen edits: at most two if rows and
// at most eight then rows, the sensors and outputs still free for a new row,
// the conditions offered per output and the rule's time as read back. It also
// hosts the notices shown across the top of every screen.
class ControlController : public QObject {
    Q_OBJECT
public:
    explicit ControlController(QObject *parent = nullptr);
    static ControlController &to();

    // Payloads (LEN included) of the last if-conditions and then-rows sent.
    PendingEcho pendingConditionsEcho;
    PendingEcho pendingOutputsEcho;
    // The upload's wait for the echo of its last command (declared after the
    // echoes it subscribes to, so it goes first).
    EchoWait uploadWait;

    // Sensor ids an if row may test, and the output keys of then rows.
    static const QList<qint64> &ifSensorIds();
    static const QStringList &outputKeys();
    // The distinct keys of the then rows' conditions (several file ids share one).
    static const QStringList &conditionKeys();

    // ---- fields -------------------------------------------------------------------
    const QString &startH() const { return m_startH; }
    const QString &startM() const { return m_startM; }
    const QString &stopH() const { return m_stopH; }
    const QString &stopM() const { return m_stopM; }
    // Compared with a 0x6d reply; nothing sets it.
    const QString &timeEcho() const { return m_timeEchoText; }
    const QList<qint64> &allowedChosenSensorList() const { return m_allowedChosenSensorList; }
    const QStringList &allowedOutputChosenList() const { return m_allowedOutputChosenList; }
    const std::optional<QStringList> &outputDisplayList() const { return m_outputDisplayList; }
    const std::optional<QStringList> &outputSoundList() const { return m_outputSoundList; }
    const std::optional<QStringList> &output5VOutputsList() const { return m_output5VOutputsList; }
    const std::optional<QStringList> &outputContactList() const { return m_outputContactList; }
    const std::optional<QStringList> &outputServoList() const { return m_outputServoList; }
    const QList<IfObject> &ifItems() const { return m_ifItems; }
    QList<IfObject> &ifItemsRef() { return m_ifItems; }
    const QList<ThenObject> &thenItems() const { return m_thenItems; }
    void setIfItems(const QList<IfObject> &items);
    void refreshIfItems() { emit ifItemsChanged(); }

    // ---- rows ---------------------------------------------------------------------
    void addIfItem();
    void addThenItem();
    // Replaces the row with the record's id; with isChosenSensor a new sensor is
    // taken from the free list and the old one given back.
    void editIfItem(const IfObject &item, bool isChosenSensor = false);
    // Replaces the row with the record's id; a new output clears the condition,
    // a new condition clears the values, a Sound tone snaps to 200 Hz steps.
    void editThenItem(const ThenObject &item, bool isChosenOutput = false);
    void removeIfItem(qint64 id, std::optional<qint64> sensor);
    void removeThenItem(qint64 id, const std::optional<QString> &output);
    void resetIfItems();
    void resetThenItems();
    // Empties both row lists, then waits 10 ms.
    QCoro::Task<> resetData();
    void initAllowedChosenSensorList();
    void initAllowedOutputChosenList();
    void initOutputDisplayList();
    void initOutputSoundList();
    void initOutput5VOutputsList();
    void initOutputContactList();
    void initOutputServoList();
    // True once per run: the Control screen's first visit takes it and then
    // runs the seven init steps above.
    bool takeFirstVisit() { return std::exchange(m_firstVisit, false); }
    // The conditions offered for a translated output name (the display's for any other).
    QStringList conditionsForOutput(const QString &output) const;

    // ---- names and file ids -------------------------------------------------------
    static QString getIdOfChosenOutput(const QString &output);
    static std::optional<QString> getChosenOutputFromId(const QString &id);
    static QString getIdOfChosenCondition(const QString &condition);
    static std::optional<QString> getChosenConditionFromId(const QString &id);

    // ---- control files ------------------------------------------------------------
    // The "controlController" half of a control file (for Helpers::MapToJson);
    // empty when a row has no JSON form.
    std::optional<JsonObject> getDataToFile() const;
    // Replaces the rule with a file's, bounds re-expressed through the unit flags
    // (see Helpers::getValueByUnits). The whole half is read first: a malformed
    // half gives false and changes nothing.
    QCoro::Task<bool> getDataFromFile(nlohmann::ordered_json map, QString flags);
    // The same in three steps, so that a whole file can be checked before any
    // of it is taken: read the half (none, with the reason, when any value
    // cannot be read), re-express its bounds, and replace the rule with it.
    struct StagedRule {
        QList<qint64> sensors;
        QStringList outputs;
        QList<IfObject> ifRows;
        QList<ThenObject> thenRows;
        std::array<QString, 4> times; // startH, startM, stopH, stopM
    };
    static std::optional<StagedRule> stageFile(const nlohmann::ordered_json &map, QString *error = nullptr);
    static void convertBounds(StagedRule &rule, const QString &flags);
    QCoro::Task<> commitFile(StagedRule rule);

    // ---- read-back of the rule stored in the device (payloads, LEN byte first) ----
    void getDataFromDevice_ifWidget(const QString &payload);
    void getDataFromDevice_thenWidget(const QString &payload);
    // Start hour, start minute, stop hour and stop minute as two-digit decimal texts.
    void getDataFromDevice_timer(const QString &payload);
    // Two lower-case hex digits → operator (">" for an unknown code).
    static QString getIfConditionStrByHex(const QString &code);
    // Row byte → translated output ("Display" for an unknown byte).
    static QString getThenOutputStrByHex(const QString &rowByte);
    // Row byte → translated condition ("Off" for an unknown byte).
    static QString getHexFromConditionThenStr(const QString &rowByte);

    // ---- language -----------------------------------------------------------------
    // Rows, free outputs and offered conditions hold names in the display
    // language. The composition root calls followLanguageChange() after every
    // change of language: each name is mapped back to its key through the texts
    // of the language before and expressed in the new one, so an older rule
    // still saves its ids and still uploads. rememberLanguageTexts() records the
    // texts of the language in force (at start-up).
    void rememberLanguageTexts();
    void followLanguageChange();
    // The if-rows' connectors of a file, put in the language in force.
    static void connectorsInForce(QList<IfObject> &rows);

    // ---- notices ------------------------------------------------------------------
    // A brief titled note at the top for 1.5 s; texts shown as they are.
    void showMsg(const QString &title, const QString &text);
    // The stop-first notice for what the device is doing now; its stop button
    // runs Helpers::stopAction.
    void showStopMsg();
    // Asks the user to restart the device (3 s).
    void showPythonConnectMsg();
    // The busy callback: every mode hands this one callback to its device
    // buttons (Play, Upload, Download, Setup, Record) in place of their action
    // while the device is busy; it shows the stop-first notice.
    const std::function<void()> busyCallback = [this] { showStopMsg(); };
    // Closes the stop-first notice.
    void closeStopMsg();
    // Closes the stop-first notice once the device no longer does what it
    // asks to stop (it follows the device's mode and the coding Python mode).
    void closeStopMsgIfPassed();
    // The notice on screen now (Kind::None when none). A new notice replaces
    // the one shown; a timed one ends on the Scheduler.
    const Notice &notice() const { return m_notice; }
    // Closes whatever notice is shown (the close button, Escape).
    void closeNotice();

signals:
    void changed();
    void ifItemsChanged();
    void thenItemsChanged();
    void allowedListsChanged();
    void messageRequested(const QString &title, const QString &text);
    void stopMessageRequested(const QString &text);
    void stopMessageClosed();
    void pythonConnectMessageRequested(const QString &text);
    void noticeChanged();

private:
    qint64 newId();
    void showNotice(Notice notice);

    Notice m_notice;
    // The text key of the stop-first notice shown: what the device was doing then.
    QString m_stopKey;
    Scheduler::TimerId m_noticeTimer = Scheduler::kNoTimer;

    QString m_startH;
    QString m_startM;
    QString m_stopH;
    QString m_stopM;
    QString m_timeEchoText;
    QList<qint64> m_allowedChosenSensorList;
    QStringList m_allowedOutputChosenList;
    std::optional<QStringList> m_outputDisplayList;
    std::optional<QStringList> m_outputSoundList;
    std::optional<QStringList> m_output5VOutputsList;
    std::optional<QStringList> m_outputContactList;
    std::optional<QStringList> m_outputServoList;
    QList<IfObject> m_ifItems;
    QList<ThenObject> m_thenItems;
    qint64 m_lastId = 0;
    bool m_firstVisit = true;
    // Text → key of the outputs, conditions and connectors, in the language of
    // the last rememberLanguageTexts().
    QHash<QString, QString> m_outputKeyByText;
    QHash<QString, QString> m_conditionKeyByText;
    QHash<QString, QString> m_connectorKeyByText;
};

} // namespace brenlow
