// The overlay dialogs of the data-logging page: at most one is open. Every
// setter closes all of them and then sets its own field, so calling any setter
// with false closes whichever dialog was open.

#include "DataLoggingController.h"

#include "settings/Translations.h"

namespace brenlow {

bool DataLoggingController::closeAllModals()
{
    const bool downloadWasShown = m_showDownloadModal;
    m_showSetupModal = false;
    m_showLegendModal = false;
    m_showLineRangeYModal = false;
    m_showBarRangeYModal = false;
    m_showLineColorModal = false;
    m_showBarColorModal = false;
    m_showTitleModal = false;
    m_showDownloadModal = false;
    m_showAverageDataModal = false;
    m_showLineNoteModal = ShowLineNoteModal::closed();
    m_showBarNoteModal = ShowLineNoteModal::closed();
    m_showRegressionModal = ShowRegressionModal::closed();
    m_showMarkerModal = ShowMarkerModal::closed();
    m_showStayMarkerModal = ShowMarkerModal::closed();
    m_showMarkerBarModal = ShowMarkerModal::closed();
    return downloadWasShown;
}

void DataLoggingController::modalsChanged(bool downloadWasShown)
{
    // The download dialog going away (closed, or replaced by another dialog)
    // forgets its selection and its list's reading, and ends any download
    // under way: a transfer no one watches never puts its experiment on the
    // page later, and nothing of the list is asked for after it. The user's
    // own close ended the download before (closeDownloadModal); any other
    // reason (a run the device started, another dialog) leaves the experiment
    // unread, and that is said.
    if (downloadWasShown && !m_showDownloadModal) {
        m_downloadExpNum.clear();
        m_downloadGridIndex = -1;
        m_downloadListAskedAt.reset();
        stopDataInformationTimer();
        endDownload(translate(QStringLiteral("Experiment_could_not_be_read")));
    }
    emit changed();
}

void DataLoggingController::setShowSetupModal(bool show)
{
    const bool was = closeAllModals();
    m_showSetupModal = show;
    modalsChanged(was);
}

void DataLoggingController::setShowLegendModal(bool show)
{
    const bool was = closeAllModals();
    m_showLegendModal = show;
    modalsChanged(was);
}

void DataLoggingController::setShowLineRangeYModal(bool show)
{
    const bool was = closeAllModals();
    m_showLineRangeYModal = show;
    modalsChanged(was);
}

void DataLoggingController::setShowBarRangeYModal(bool show)
{
    const bool was = closeAllModals();
    m_showBarRangeYModal = show;
    modalsChanged(was);
}

void DataLoggingController::setShowTitleModal(bool show)
{
    const bool was = closeAllModals();
    m_showTitleModal = show;
    modalsChanged(was);
}

void DataLoggingController::setShowDownloadModal(bool show)
{
    const bool was = closeAllModals();
    m_showDownloadModal = show;
    modalsChanged(was);
}

void DataLoggingController::setShowAverageDataModal(bool show)
{
    const bool was = closeAllModals();
    m_showAverageDataModal = show;
    modalsChanged(was);
}

void DataLoggingController::setShowLineNoteModal(qint64 id, bool show)
{
    const bool was = closeAllModals();
    m_showLineNoteModal = ShowLineNoteModal{id, show};
    modalsChanged(was);
}

void DataLoggingController::setShowBarNoteModal(qint64 id, bool show)
{
    const bool was = closeAllModals();
    m_showBarNoteModal = ShowLineNoteModal{id, show};
    modalsChanged(was);
}

void DataLoggingController::setShowRegressionModal(qint64 id, bool show)
{
    const bool was = closeAllModals();
    m_showRegressionModal = ShowRegressionModal{id, show};
    modalsChanged(was);
}

void DataLoggingController::setShowMarkerModal(qint64 id, bool show)
{
    const bool was = closeAllModals();
    m_showMarkerModal = ShowMarkerModal{id, show};
    modalsChanged(was);
}

void DataLoggingController::setShowStayMarkerModal(qint64 id, bool show)
{
    const bool was = closeAllModals();
    m_showStayMarkerModal = ShowMarkerModal{id, show};
    modalsChanged(was);
}

void DataLoggingController::setShowMarkerBarModal(qint64 id)
{
    const bool was = closeAllModals();
    m_showMarkerBarModal = ShowMarkerModal{id, false};
    modalsChanged(was);
}

void DataLoggingController::setShowLineColorModal()
{
    const bool was = closeAllModals();
    modalsChanged(was);
}

void DataLoggingController::resetAllModals()
{
    setShowDownloadModal(false);
}

} // namespace brenlow
