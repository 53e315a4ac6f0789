/*
 * Edits one note of the line or column chart in place: its text, its picture, its confirmation or
 * its removal. The dialog keeps only the chart and the note's id, and looks the note up in the
 * controller's list for each action, so a note that has gone is simply not changed. Text is
 * written back when the field loses focus, on Escape and on Confirm. After an edit in the list,
 * publish() hands the note to the edit call of its chart.
 */
#include "NoteAnnotationsModal.h"

#include "FocusReportingFields.h"

#include "core/Registry.h"
#include "core/SafeFile.h"
#include "datalogging/model/DataLoggingController.h"
#include "settings/Translations.h"
#include "settings/files/FileAccess.h"
#include "shell/widgets/EscapeCloses.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTextCursor>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcNoteDialog, "brenlow.datalogging.notes")

namespace brenlow {

namespace {

const QStringList kImageTypes = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp")};

// Returns the controller's own list by reference, so a change made through it is a change to the
// stored notes and not to a copy.
QList<NoteData> &notesOf(NoteDialog::Chart chart)
{
    auto &d = DataLoggingController::to();
    return chart == NoteDialog::Chart::Line ? d.noteAnnotationsRef() : d.barNoteAnnotationsRef();
}

} // namespace

bool NoteDialog::exists(Chart chart, qint64 id)
{
    for (const NoteData &n : notesOf(chart))
        if (n.id == id)
            return true;
    return false;
}

NoteDialog::NoteDialog(Chart chart, qint64 id, QWidget *parent)
    : ToolDialogCard(chart == Chart::Line ? QStringLiteral("NoteAnnotationsModal")
                                          : QStringLiteral("BarNoteAnnotationsModal"),
                     kSize, parent),
      m_chart(chart), m_id(id)
{
    column()->setContentsMargins(30, 30, 30, 24);
    column()->setSpacing(16);
    m_field = new FocusTextEdit(box());
    m_field->setObjectName(QStringLiteral("NoteField"));
    m_field->setAccessibleName(translate(QStringLiteral("Write_your_note")));
    m_field->setPlaceholderText(translate(QStringLiteral("Write_your_note")));
    m_field->setStyleSheet(dialogFieldStyle(QStringLiteral("QPlainTextEdit")));
    // Tab moves on to the buttons instead of putting a tab character into the note.
    m_field->setTabChangesFocus(true);
    // With no such note the field stays empty and shows its placeholder.
    if (const NoteData *n = note())
        m_field->setPlainText(n->text);
    // Typing goes on after the note's text.
    m_field->moveCursor(QTextCursor::End);
    // Exactly three lines of 18 px text.
    QFont f = m_field->font();
    f.setPixelSize(18);
    m_field->setFont(f);
    // Three line heights plus 20 px for padding and frame: with a line spacing of 21 the field is
    // 63 + 20 = 83 px high. The font has to be set first, since the metrics are taken from it.
    m_field->setFixedHeight(QFontMetrics(f).lineSpacing() * 3 + 2 * 8 + 4);
    m_field->onFocusOut = [this] { storeText(); };
    column()->addWidget(m_field);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch();
    m_delete = dialogIconButton(QStringLiteral("NoteDelete"), QStringLiteral("Delete"),
                                QStringLiteral("assets/svg/DataLogging/general/delete.svg"),
                                QColor(QStringLiteral("#f4dec7")), Qt::white, [this] { remove(); }, box());
    m_addImage = dialogIconButton(QStringLiteral("NoteAddImage"), QStringLiteral("Add_image"),
                                  QStringLiteral("assets/svg/DataLogging/general/addImage.svg"),
                                  QColor(QStringLiteral("#E7A900")), Qt::white, [this] { addImage(); }, box());
    m_confirm = dialogIconButton(QStringLiteral("NoteConfirm"), QStringLiteral("Confirm"),
                                 QStringLiteral("assets/svg/General/v.svg"), QColor(QStringLiteral("#0a6d4e")),
                                 Qt::white, [this] { confirm(); }, box());
    for (QAbstractButton *b : {m_delete, m_addImage, m_confirm})
        row->addWidget(b);
    row->addStretch();
    column()->addLayout(row);
    // Escape keeps the text typed, as a click outside the field does, and
    // closes without confirming.
    EscapeCloses::install(this, [this] {
        storeText();
        close();
    });
}

// The field is a child widget and outlives this destructor body. Without the reset, a focus loss
// during teardown would call storeText() on a dialog that is already partly destroyed.
NoteDialog::~NoteDialog() { m_field->onFocusOut = nullptr; }

// The pointer leads into the list itself and can dangle once the list changes, so callers fetch it
// anew for each action and don't keep it.
NoteData *NoteDialog::note() const
{
    for (NoteData &n : notesOf(m_chart))
        if (n.id == m_id)
            return &n;
    return nullptr;
}

void NoteDialog::publish(const NoteData &n) const
{
    auto &d = DataLoggingController::to();
    if (m_chart == Chart::Line)
        d.EditNoteAnnotations(n);
    else
        d.EditBarNoteAnnotations(n);
}

void NoteDialog::close() const
{
    auto &d = DataLoggingController::to();
    if (m_chart == Chart::Line)
        d.setShowLineNoteModal(-1, false);
    else
        d.setShowBarNoteModal(-1, false);
}

// Saves the text but leaves isEnabled as it is; only confirm() sets that flag.
void NoteDialog::storeText()
{
    if (NoteData *n = note()) {
        n->text = m_field->toPlainText();
        publish(*n);
    }
}

// Closes even when the note has gone, so the dialog can't get stuck open.
void NoteDialog::confirm()
{
    if (NoteData *n = note()) {
        n->text = m_field->toPlainText();
        n->isEnabled = true;
        publish(*n);
    }
    close();
}

// Picks, reads and decodes the file before the note is touched, so a cancelled or failed attempt
// leaves its earlier picture in place.
void NoteDialog::addImage()
{
    auto *picker = Registry::find<FilePicker>();
    if (!picker || !note())
        return;
    const auto picked = picker->pickFile(translate(QStringLiteral("Select_a_image")),
                                         QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                         kImageTypes);
    // A cancelled chooser ends here without a message.
    if (!picked)
        return;
    QByteArray bytes;
    // A failed read is logged and leaves bytes empty, so it meets the same check and the same
    // message as a file that is no picture.
    try {
        bytes = FilePickerHelper::readAsBytes(*picked, SafeFile::kPictureFileBytes);
    } catch (const FileReadError &error) {
        qCWarning(lcNoteDialog) << "picture not read:" << error.what();
    }
    // Only a picture the chart can show reaches the note.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        DataLoggingController::to().showMsg(translate(QStringLiteral("Picture_not_read")), 300);
        return;
    }
    // The chooser may have run a while: the note is looked up again.
    if (NoteData *n = note()) {
        // The file's original bytes are stored, not the decoded image, which served only as a
        // test.
        n->imgData = bytes;
        n->imgPath = picked->path;
        publish(*n);
    }
}

// Should the field lose its focus after the removal, storeText() finds no note with this id, so
// the deleted text isn't written back.
void NoteDialog::remove()
{
    close();
    auto &d = DataLoggingController::to();
    if (m_chart == Chart::Line)
        d.removeNoteAnnotationsById(m_id);
    else
        d.removeBarNoteAnnotationsById(m_id);
}

} // namespace brenlow
