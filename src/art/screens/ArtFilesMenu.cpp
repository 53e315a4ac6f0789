#include "ArtFilesMenu.h"

#include "art/ArtController.h"
#include "art/ArtFiles.h"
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

const QPointF kOffset{120, -35};
constexpr int kColumns = 3;
constexpr double kHeight = 415;
constexpr double kAdditionalWidth = 50;
constexpr double kElevation = 15;
const QString kLine = QStringLiteral("#f4dec7");

QWidget *heading(const QString &key, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 0);
    layout->setSpacing(0);
    auto *icon = new QLabel(row);
    icon->setPixmap(renderSvg(QStringLiteral("assets/svg/General/computer.svg"), QSizeF(24, 24), QColor(),
                              row->devicePixelRatioF()));
    // The label stands behind three blanks.
    auto *text = new QLabel(QStringLiteral("   ") + translate(key), row);
    text->setStyleSheet(QStringLiteral("color: black; font-size: 20px; font-weight: 700;"));
    layout->addWidget(icon);
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

QPushButton *textButton(const QString &key, const QString &name, QWidget *parent, const QString &icon = {})
{
    auto *button = new QPushButton(translate(key), parent);
    button->setObjectName(name);
    button->setAccessibleName(translate(key));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setMinimumHeight(36);
    if (!icon.isEmpty()) {
        button->setIcon(QIcon(renderSvg(icon, QSizeF(24, 24), QColor(), parent->devicePixelRatioF())));
        button->setIconSize(QSize(24, 24));
    }
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: black; font-size: 15px; border: none; border-radius: 6px; padding: 4px 14px;"
        " text-align: left; } QPushButton:hover { background: #fff3e6; } QPushButton:disabled { color: #9E9E9E; }"));
    return button;
}

QFrame *line(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFixedHeight(1);
    frame->setStyleSheet(QStringLiteral("background: %1;").arg(kLine));
    return frame;
}

} // namespace

ArtFilesMenu::ArtFilesMenu(ArtController &art, QObject *parent) : QObject(parent), m_art(art) {}

ArtFilesMenu::~ArtFilesMenu()
{
    if (auto *app = Registry::find<MyApp>())
        app->eventHandler.remove(m_subscription);
    if (m_popup) {
        m_popup->dismiss();
        delete m_popup.data();
    }
}

CustomPointedPopup2 *ArtFilesMenu::popup() const { return m_popup.data(); }

bool ArtFilesMenu::isOpen() const { return m_popup && m_popup->isShown(); }

QAbstractButton *ArtFilesMenu::button(const QString &objectName) const
{
    return isOpen() && m_content ? m_content->findChild<QAbstractButton *>(objectName) : nullptr;
}

QWidget *ArtFilesMenu::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ArtFilesMenu"));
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
    pair(QStringLiteral("ArtMenuShare"), [this] { shareSave(); }, [this] { shareOpen(); });
    column->addWidget(line(content));
    column->addWidget(heading(QStringLiteral("Local"), content));
    pair(QStringLiteral("ArtMenuLocal"), [this] { saveLocal(); }, [this] { openLocal(); });
    column->addWidget(line(content));
    auto *exportButton = textButton(QStringLiteral("Export_animation"), QStringLiteral("ArtMenuExport"), content,
                                    QStringLiteral("assets/svg/Art/export.svg"));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportAnimation(); });
    column->addWidget(exportButton);
    column->addWidget(line(content));
    auto *importButton = textButton(QStringLiteral("Import_animation"), QStringLiteral("ArtMenuImport"), content,
                                    QStringLiteral("assets/svg/Art/import.svg"));
    connect(importButton, &QPushButton::clicked, this, [this] { importAnimation(); });
    column->addWidget(importButton);
    column->addWidget(line(content));
    auto *lessons = textButton(QStringLiteral("Lesson_Plans"), QStringLiteral("ArtMenuLessonPlans"), content,
                               QStringLiteral("assets/svg/DataLogging/general/lessonPlan.svg"));
    // Not while the device records.
    auto *device = Registry::find<DeviceController>();
    lessons->setEnabled(!device || device->mainMode() != QLatin1String("01"));
    connect(lessons, &QPushButton::clicked, this, [this] { openLessonPlans(); });
    column->addWidget(lessons);
    column->addStretch(1);
    return content;
}

void ArtFilesMenu::open(QWidget *anchor)
{
    if (isOpen() || !anchor)
        return;
    PointedPopupOptions options;
    options.triangleDirection = PointerDirection::Left;
    QPointer<ArtFilesMenu> self(this);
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

void ArtFilesMenu::close()
{
    if (m_popup)
        m_popup->dismiss();
}

void ArtFilesMenu::shareSave()
{
    close();
    ArtFiles::shareSaveAnimation(m_art);
}

void ArtFilesMenu::shareOpen() { ArtFiles::shareOpenAnimation(m_art); }

void ArtFilesMenu::saveLocal()
{
    close();
    ArtFiles::saveLocalAnimation(m_art);
}

void ArtFilesMenu::openLocal() { ArtFiles::openLocalAnimation(m_art); }
void ArtFilesMenu::exportAnimation() { ArtFiles::exportAnimation(m_art); }
void ArtFilesMenu::importAnimation() { ArtFiles::importAnimation(m_art); }

void ArtFilesMenu::openLessonPlans()
{
    close();
    if (auto *router = Registry::find<Router>())
        openLessonPlan(*router, [](const QString &language) { return FileRepositoryPaths::animatorLessonPlans(language); });
}

} // namespace brenlow
