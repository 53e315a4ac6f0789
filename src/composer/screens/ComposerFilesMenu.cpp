#include "ComposerFilesMenu.h"

#include "composer/ComposerController.h"
#include "composer/ComposerFiles.h"
#include "core/MyApp.h"
#include "core/Registry.h"
#include "device/DeviceController.h"
#include "settings/Translations.h"
#include "settings/files/FileRepository.h"
#include "shell/Router.h"
#include "shell/pdf/LessonPlanOpener.h"
#include "shell/widgets/CustomPointedPopup2.h"
#include "shell/widgets/Glyph.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brenlow {

namespace {

// Right of the Menu button, its pointer on the left under the button; the panel
// starts below the row of page actions so that it covers none of them.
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

QFrame *line(int length, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFixedSize(length, 1);
    frame->setStyleSheet(QStringLiteral("background: %1;").arg(kLine));
    return frame;
}

} // namespace

ComposerFilesMenu::ComposerFilesMenu(ComposerController &composer, QObject *parent)
    : QObject(parent), m_composer(composer)
{
}

ComposerFilesMenu::~ComposerFilesMenu()
{
    if (auto *app = Registry::find<MyApp>())
        app->eventHandler.remove(m_subscription);
    if (m_popup) {
        m_popup->dismiss();
        delete m_popup.data();
    }
}

bool ComposerFilesMenu::isOpen() const { return m_popup && m_popup->isShown(); }

QAbstractButton *ComposerFilesMenu::button(const QString &objectName) const
{
    return isOpen() && m_content ? m_content->findChild<QAbstractButton *>(objectName) : nullptr;
}

QWidget *ComposerFilesMenu::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ComposerFilesMenu"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto pair = [&](const QString &prefix, std::function<void()> save, std::function<void()> open) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *saveButton = textButton(QStringLiteral("Save"), prefix + QStringLiteral("Save"), content);
        auto *openButton = textButton(QStringLiteral("Open"), prefix + QStringLiteral("Open"), content);
        connect(saveButton, &QPushButton::clicked, this, std::move(save));
        connect(openButton, &QPushButton::clicked, this, std::move(open));
        row->addWidget(saveButton);
        row->addWidget(openButton);
        row->addStretch(1);
        column->addLayout(row);
    };
    column->addWidget(heading(QStringLiteral("Share"), content));
    pair(QStringLiteral("ComposerMenuShare"), [this] { shareSave(); }, [this] { shareOpen(); });
    column->addWidget(line(180, content), 0, Qt::AlignHCenter);
    column->addWidget(heading(QStringLiteral("Local"), content));
    pair(QStringLiteral("ComposerMenuLocal"), [this] { saveLocal(); }, [this] { openLocal(); });
    column->addWidget(line(220, content), 0, Qt::AlignHCenter);

    auto *lessons = textButton(QStringLiteral("Lesson_Plans"), QStringLiteral("ComposerMenuLessonPlans"), content);
    lessons->setIcon(QIcon(renderSvg(QStringLiteral("assets/svg/DataLogging/general/lessonPlan.svg"), QSizeF(24, 24),
                                     QColor(), content->devicePixelRatioF())));
    lessons->setIconSize(QSize(24, 24));
    // Not while the device records.
    auto *device = Registry::find<DeviceController>();
    lessons->setEnabled(!device || device->mainMode() != QLatin1String("01"));
    connect(lessons, &QPushButton::clicked, this, [this] { openLessonPlans(); });
    column->addWidget(lessons, 0, Qt::AlignLeft);
    column->addStretch(1);
    return content;
}

void ComposerFilesMenu::open(QWidget *anchor)
{
    if (isOpen() || !anchor)
        return;
    PointedPopupOptions options;
    options.triangleDirection = PointerDirection::Left;
    QPointer<ComposerFilesMenu> self(this);
    options.onDismiss = [self] {
        if (!self)
            return;
        // Only this menu's own wait goes; other screens keep theirs.
        if (auto *app = Registry::find<MyApp>())
            app->eventHandler.remove(self->m_subscription);
        self->m_subscription = {};
        if (self->m_popup)
            self->m_popup->deleteLater();
    };
    m_popup = new CustomPointedPopup2(Qt::white, kOffset, kColumns, kHeight, kAdditionalWidth, kElevation, options, this);
    m_content = buildContent();
    m_popup->show(m_content, anchor);
    m_subscription = MyApp::to().eventHandler.subscribe([self](const EventArgs &) {
        if (self)
            self->close();
    });
}

void ComposerFilesMenu::close()
{
    if (m_popup)
        m_popup->dismiss();
}

void ComposerFilesMenu::shareSave()
{
    ComposerFiles::shareSave(m_composer);
    close();
}

void ComposerFilesMenu::shareOpen()
{
    ComposerFiles::shareOpen(m_composer);
    close();
}

void ComposerFilesMenu::saveLocal()
{
    close();
    ComposerFiles::saveLocalComposer(m_composer);
}

void ComposerFilesMenu::openLocal()
{
    // The open broadcasts MyApp::eventHandler as it starts, which closes the menu.
    ComposerFiles::openLocalComposer(m_composer);
}

void ComposerFilesMenu::openLessonPlans()
{
    close();
    if (auto *router = Registry::find<Router>())
        openLessonPlan(*router, [](const QString &language) { return FileRepositoryPaths::composerLessonPlans(language); });
}

} // namespace brenlow
