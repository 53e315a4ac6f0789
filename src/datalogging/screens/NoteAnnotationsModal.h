#pragma once

#include "ToolDialogCard.h"

#include "datalogging/model/ExperimentRecords.h"

namespace brenlow {

class FocusTextEdit;

// The dialog of one note of the line chart (NoteAnnotationsModal) or of the
// column chart (BarNoteAnnotationsModal): its text, Delete, Add image and
// Confirm. It edits the note with its id in its own list; when that note is
// gone, the actions change nothing.
class NoteDialog : public ToolDialogCard {
    Q_OBJECT
public:
    enum class Chart { Line, Bar };
    static inline const QSize kSize{450, 240};

    NoteDialog(Chart chart, qint64 id, QWidget *parent = nullptr);
    ~NoteDialog() override;
    static bool exists(Chart chart, qint64 id);

    FocusTextEdit *field() const { return m_field; }
    QAbstractButton *deleteButton() const { return m_delete; }
    QAbstractButton *addImageButton() const { return m_addImage; }
    QAbstractButton *confirmButton() const { return m_confirm; }

    void storeText();
    void confirm();
    void addImage();
    void remove();

private:
    // The note in the controller's list, edited in place; null when gone.
    NoteData *note() const;
    void publish(const NoteData &note) const;
    void close() const;

    Chart m_chart;
    qint64 m_id;
    FocusTextEdit *m_field;
    QAbstractButton *m_delete;
    QAbstractButton *m_addImage;
    QAbstractButton *m_confirm;
};

class NoteAnnotationsModal : public NoteDialog {
    Q_OBJECT
public:
    explicit NoteAnnotationsModal(qint64 id, QWidget *parent = nullptr) : NoteDialog(Chart::Line, id, parent) {}
};

class BarNoteAnnotationsModal : public NoteDialog {
    Q_OBJECT
public:
    explicit BarNoteAnnotationsModal(qint64 id, QWidget *parent = nullptr) : NoteDialog(Chart::Bar, id, parent) {}
};

} // namespace brenlow
