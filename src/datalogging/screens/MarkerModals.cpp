/*
 * Builds the small dialogs through which a chart marker is locked or deleted by icon buttons. The
 * base class lays out a close row and a centred button row, and each dialog adds its own actions
 * to that row while it is constructed. The dialogs keep no marker data: an action carries at most
 * the marker's id and goes to the shared DataLoggingController, which is told to hide the dialog
 * before its markers are changed.
 */
#include "MarkerModals.h"

#include "datalogging/model/DataLoggingController.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brenlow {

namespace {

const QString kLock = QStringLiteral("assets/svg/DataLogging/general/lock.svg");
const QString kDelete = QStringLiteral("assets/svg/DataLogging/general/delete.svg");

// Linear scan by id; an empty list gives false.
bool listed(const QList<CropData> &list, qint64 id)
{
    return std::any_of(list.begin(), list.end(), [id](const CropData &m) { return m.id == id; });
}

} // namespace

MarkerModalBase::MarkerModalBase(const QString &objectName, std::function<void()> onClose, QWidget *parent)
    : ToolDialogCard(objectName, kSize, parent)
{
    addCloseRow(std::move(onClose));
    m_row = new QHBoxLayout;
    m_row->setSpacing(10);
    // Two stretches centre whatever is later put between them.
    m_row->addStretch();
    m_row->addStretch();
    column()->addLayout(m_row);
    column()->addStretch();
}

QAbstractButton *MarkerModalBase::addAction(const QString &objectName, const QString &accessibleKey,
                                            const QString &icon, std::function<void()> action)
{
    auto *button = dialogIconButton(objectName, accessibleKey, icon, QColor(QStringLiteral("#f4dec7")), Qt::black,
                                    std::move(action), box());
    // Inserts before the trailing stretch. The first button goes to index 1 of 2 items and the
    // next to index 2 of 3, so buttons stand in the order they were added.
    m_row->insertWidget(m_row->count() - 1, button);
    return button;
}

bool MarkerModal::exists(qint64 id) { return listed(DataLoggingController::to().markAnnotations(), id); }

MarkerModal::MarkerModal(qint64 id, QWidget *parent)
    : MarkerModalBase(QStringLiteral("MarkerModal"), [] { DataLoggingController::to().setShowMarkerModal(-1, false); },
                      parent)
{
    m_lock = addAction(QStringLiteral("MarkerLock"), QStringLiteral("Lock"), kLock, [id] {
        auto &d = DataLoggingController::to();
        d.setShowMarkerModal(-1, false);
        // A marker that went meanwhile is not locked.
        if (exists(id))
            d.lockMarkerItem(id);
    });
    // Unlike Lock, Delete passes the id on without looking the marker up first.
    m_delete = addAction(QStringLiteral("MarkerDelete"), QStringLiteral("Delete"), kDelete, [id] {
        auto &d = DataLoggingController::to();
        d.setShowMarkerModal(-1, false);
        d.removeMarkerItem(id);
    });
}

bool StayMarkerModal::exists(qint64 id) { return listed(DataLoggingController::to().stayMarkAnnotations(), id); }

StayMarkerModal::StayMarkerModal(qint64 id, QWidget *parent)
    : MarkerModalBase(QStringLiteral("StayMarkerModal"),
                      [] { DataLoggingController::to().setShowStayMarkerModal(-1, false); }, parent)
{
    m_delete = addAction(QStringLiteral("StayMarkerDelete"), QStringLiteral("Delete"), kDelete, [id] {
        auto &d = DataLoggingController::to();
        d.setShowStayMarkerModal(-1, false);
        d.removeStayMarkerItem(id);
    });
}

MarkerBarModal::MarkerBarModal(QWidget *parent)
    : MarkerModalBase(QStringLiteral("MarkerBarModal"), [] { DataLoggingController::to().setShowMarkerBarModal(-1); },
                      parent)
{
    // No id is needed here: the column chart has a single marker, and deleting overwrites it with
    // the empty one.
    m_delete = addAction(QStringLiteral("MarkerBarDelete"), QStringLiteral("Delete"), kDelete, [] {
        auto &d = DataLoggingController::to();
        d.setShowMarkerBarModal(-1);
        d.setMarkBarAnnotation(CropData::empty());
    });
}

} // namespace brenlow
