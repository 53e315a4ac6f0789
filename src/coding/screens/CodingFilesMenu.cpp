#include "CodingFilesMenu.h"

#include "coding/CodingController.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "settings/Translations.h"
#include "shell/Router.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Glyph.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// Right of the Files button, pointing left at it; the panel starts below the
// row of page actions so that it covers none of them (as the composer's).
const QPointF kOffset{120, 0};
constexpr int kColumns = 3;
constexpr double kHeight = 250;
constexpr double kAdditionalWidth = 50;
constexpr double kElevation = 15;
const QString kLine = QStringLiteral("#f4dec7");

QWidget *heading(const QString &key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 0);
    layout->setSpacing(8);
    auto *icon = new QLabel(row);
    icon->setPixmap(renderSvg(QStringLiteral("assets/svg/General/computer.svg"), QSizeF(24, 24), QColor(),
                              row->devicePixelRatioF()));
    auto *text = new QLabel(translate(key), row);
    text->setStyleSheet(QStringLiteral("color: black; font-size: 20px; font-weight: 700;"));
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

QPushButton *textButton(const QString &key, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(translate(key), parent);
    button->setObjectName(name);
    button->setAccessibleName(translate(key));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setMinimumHeight(36);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: black; font-size: 15px; border: none; border-radius: 6px; padding: 4px 14px; }"
        "QPushButton:hover { background: #fff3e6; } QPushButton:disabled { color: #9E9E9E; }"));
    return button;
}

QFrame *divider(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFixedSize(180, 1);
    frame->setStyleSheet(QStringLiteral("background: %1;").arg(kLine));
    return frame;
}

// The save and open steps go on after the menu has closed.
QCoro::Task<> runSave(CodingFiles::Form form, CodingFiles::Place place)
{
    const auto job = co_await CodingFiles::prepareSave(form, place);
    if (!job)
        co_return;
    CodingFiles::finishSave(*job, CodingFiles::askSave(job->request));
}

} // namespace

CodingFilesMenu::CodingFilesMenu(QObject *parent) : QObject(parent) {}

CodingFilesMenu::~CodingFilesMenu()
{
    if (auto *app = Registry::find<MyApp>())
        app->eventHandler.remove(m_subscription);
    if (m_popup) {
        m_popup->dismiss();
        delete m_popup.data();
    }
}

bool CodingFilesMenu::isOpen() const { return m_popup && m_popup->isShown(); }

QAbstractButton *CodingFilesMenu::button(const QString &objectName) const
{
    return isOpen() && m_content ? m_content->findChild<QAbstractButton *>(objectName) : nullptr;
}

QWidget *CodingFilesMenu::buildContent()
{
    using CodingFiles::Place;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("CodingFilesMenu"));
    content->setProperty("form", m_form == CodingFiles::Form::Python ? QStringLiteral("python")
                                                                     : QStringLiteral("blocks"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto pair = [&](const QString &prefix, Place place) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *saveButton = textButton(QStringLiteral("Save"), prefix + QStringLiteral("Save"), content);
        auto *openButton = textButton(QStringLiteral("Open"), prefix + QStringLiteral("Open"), content);
        connect(saveButton, &QPushButton::clicked, this, [this, place] { save(place); });
        connect(openButton, &QPushButton::clicked, this, [this, place] { openFile(place); });
        row->addWidget(saveButton);
        row->addWidget(openButton);
        row->addStretch(1);
        column->addLayout(row);
    };
    column->addWidget(heading(QStringLiteral("Share"), content));
    pair(QStringLiteral("CodingMenuShare"), Place::Share);
    column->addWidget(divider(content), 0, Qt::AlignHCenter);
    column->addWidget(heading(QStringLiteral("Local"), content));
    pair(QStringLiteral("CodingMenuLocal"), Place::Local);
    column->addWidget(divider(content), 0, Qt::AlignHCenter);

    auto *lessons = textButton(QStringLiteral("Lesson_Plans"), QStringLiteral("CodingMenuLessonPlans"), content);
    lessons->setIcon(QIcon(renderSvg(QStringLiteral("assets/svg/DataLogging/general/lessonPlan.svg"), QSizeF(24, 24),
                                     QColor(), content->devicePixelRatioF())));
    lessons->setIconSize(QSize(24, 24));
    // Not while the device records.
    lessons->setEnabled(CodingFiles::lessonPlansEnabled());
    connect(lessons, &QPushButton::clicked, this, [this] { openLessonPlan(); });
    column->addWidget(lessons, 0, Qt::AlignLeft);
    column->addStretch(1);
    return content;
}

void CodingFilesMenu::open(QWidget *anchor, CodingFiles::Form form)
{
    if (isOpen() || !anchor)
        return;
    m_form = form;
    PointedPopupOptions options;
    options.triangleDirection = PointerDirection::Left;
    QPointer<CodingFilesMenu> self(this);
    options.onDismiss = [self] {
        if (!self)
            return;
        // Only this menu's own wait goes; other screens keep theirs.
        if (auto *app = Registry::find<MyApp>())
            app->eventHandler.remove(self->m_subscription);
        self->m_subscription = {};
        if (auto *coding = Registry::find<CodingController>())
            coding->setIsMenuOpened(false);
        if (self->m_popup)
            self->m_popup->deleteLater();
    };
    m_popup = new CustomPointedPopup2(Qt::white, kOffset, kColumns, kHeight, kAdditionalWidth, kElevation, options, this);
    m_content = buildContent();
    if (auto *coding = Registry::find<CodingController>())
        coding->setIsMenuOpened(true);
    m_popup->show(m_content, anchor);
    m_subscription = MyApp::to().eventHandler.subscribe([self](const EventArgs &) {
        if (self)
            self->close();
    });
    if (auto *coding = Registry::find<CodingController>())
        coding->setMenuWait(m_subscription);
}

void CodingFilesMenu::close()
{
    if (m_popup)
        m_popup->dismiss();
}

void CodingFilesMenu::save(CodingFiles::Place place)
{
    const CodingFiles::Form form = m_form;
    close();
    runSave(form, place);
}

void CodingFilesMenu::openFile(CodingFiles::Place place)
{
    const CodingFiles::Form form = m_form;
    close();
    const auto request = CodingFiles::openRequest(form, place);
    if (!request)
        return;
    CodingFiles::finishOpen(form, place, CodingFiles::askOpen(*request));
}

void CodingFilesMenu::openLessonPlan()
{
    close();
    const auto request = CodingFiles::lessonPlanRequest();
    if (!request)
        return;
    CodingFiles::finishLessonPlan(CodingFiles::askOpen(*request), [](std::function<void()> onClosed) {
        if (auto *router = Registry::find<Router>())
            router->push(QStringLiteral("/Pdf"), std::move(onClosed));
        else
            onClosed();
    });
}

} // namespace brenlow
