// The host window and its window-control table, driven offscreen. Messages go
// through the application's wrapper (which finds the host's functions in this
// executable by name) and are delivered by sending the posted events.

#include "app/WindowActions.h"
#include "host/HostIcon.h"
#include "host/HostWindow.h"
#include "host/WindowApi.h"
#include "host/WindowBlocks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <cstdlib>
#include <set>

namespace WindowActions = brenlow::WindowActions;
using brenlow::host::WindowBlocks;

namespace {

QApplication &app()
{
    // The application object keeps a reference to argc and uses the argv array, so these must live
    // as long as it does; being static, they outlast this call.
    static int argc = 1;
    static char name[] = "host_tests";
    static char *argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

// Counts every allocation and free of window-message blocks.
struct Counts {
    // Blocks handed out and not yet freed. A pointer leaves the set on its first free, so a second
    // free of it no longer finds it.
    std::set<void *> live;
    int allocated = 0;
    int badFrees = 0; // a second free, or a free of anything not handed out
};
// Shared by the two plain allocator functions, which get no context argument, and reset for each
// test in SetUp.
Counts g_counts;

void *countingAllocate(std::size_t size)
{
    void *block = std::malloc(size);
    g_counts.live.insert(block);
    ++g_counts.allocated;
    return block;
}

void countingFree(void *block)
{
    // erase returns 0 for a pointer that is not live. Such a free is counted and goes no further,
    // so a wrong free ends as a failed expectation in TearDown instead of damaging the heap.
    if (g_counts.live.erase(block) == 0) {
        ++g_counts.badFrees;
        return;
    }
    std::free(block);
}

// Handles what has been posted so far without running an event loop, so a test can check the
// window both before and after its messages arrive.
void deliver() { QCoreApplication::sendPostedEvents(); }

// The embedded view: records the sizes it is given.
class RecordingView : public QWidget {
public:
    QList<QSize> sizes;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        sizes.append(event->size());
        QWidget::resizeEvent(event);
    }
};

class HostWindowTest : public ::testing::Test {
protected:
    // The fixture holds a widget as a member, and no widget may be built before the application
    // object, so this must happen before the first fixture is constructed.
    static void SetUpTestSuite() { app(); }

    void SetUp() override
    {
        g_counts = {};
        WindowBlocks::instance().setAllocator({countingAllocate, countingFree});
        // The starting geometry that later checks compare with when an action should have left the
        // window in place.
        window.setGeometry(50, 60, 400, 300);
        setHostWindow(&window);
    }

    void TearDown() override
    {
        // Messages still in the queue may hold blocks, so they are delivered before the counts
        // below are read.
        setHostWindow(nullptr);
        deliver();
        // Every block handed out was freed exactly once, by the host or after a
        // failed post by the application side.
        EXPECT_EQ(WindowBlocks::instance().liveCount(), 0u);
        EXPECT_TRUE(g_counts.live.empty());
        EXPECT_EQ(g_counts.badFrees, 0);
        // Restored only after the checks, when no counted block should be left to pass from one
        // allocator to the other.
        WindowBlocks::instance().setAllocator({std::malloc, std::free});
    }

    const BrenlowWindowPublicTable &table() const { return *WindowActions::table()->publicTable; }

    HostWindow window;
};

} // namespace

TEST_F(HostWindowTest, TheTableIsFoundByNameAndActsOnTheWindow)
{
    // Must stop the test on failure, because table() dereferences this pointer without a check.
    ASSERT_NE(WindowActions::table(), nullptr);
    EXPECT_TRUE(table().isConfigured());
    EXPECT_EQ(table().mainWindow(), &window);
    EXPECT_TRUE(table().isDpiAware());

    table().setMinimumSize(320, 240);
    table().setMaximumSize(1600, 900);
    EXPECT_EQ(window.minimumSize(), QSize(320, 240));
    EXPECT_EQ(window.maximumSize(), QSize(1600, 900));
    // A limit with a zero side is not applied.
    table().setMinimumSize(0, 500);
    // One zero side rejects the whole limit: the width of 2000 is not taken either, and the
    // maximum stays 1600 × 900.
    table().setMaximumSize(2000, 0);
    EXPECT_EQ(window.minimumSize(), QSize(320, 240));
    EXPECT_EQ(window.maximumSize(), QSize(1600, 900));
    table().setMaximizedFrameMargin(8);
}

TEST_F(HostWindowTest, AShowIsHeldBackWhileTheWindowIsNotShowable)
{
    EXPECT_TRUE(window.canBeShown());
    table().setCanBeShown(0);
    // True means that the message was posted, not that the window was shown; the host holds the
    // show back on delivery.
    EXPECT_TRUE(WindowActions::show());
    deliver();
    EXPECT_FALSE(window.isVisible());

    table().setCanBeShown(1);
    EXPECT_TRUE(WindowActions::show());
    deliver();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(HostWindowTest, PositionFlagsKeepThePositionOrTheSizeAndShow)
{
    // 67: show, keep position, keep size.
    ASSERT_EQ(WINDOW_POS_SHOW | WINDOW_POS_KEEP_POSITION | WINDOW_POS_KEEP_SIZE, 67);
    // The values 1, 2, 3, 4 all differ from the starting geometry, so ignoring either keep flag
    // would change the rectangle checked below.
    EXPECT_TRUE(WindowActions::setPosition(1, 2, 3, 4, 67));
    deliver();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(50, 60, 400, 300));

    // The position is the outer corner of the frame, the size the client area.
    const auto outer = [this] { return QRect(window.frameGeometry().topLeft(), window.size()); };
    EXPECT_TRUE(WindowActions::setPosition(20, 30, 640, 480));
    deliver();
    EXPECT_EQ(outer(), QRect(20, 30, 640, 480));
    EXPECT_TRUE(WindowActions::setSize(700, 500));
    deliver();
    EXPECT_EQ(outer(), QRect(20, 30, 700, 500));
    // The size 1 × 1 must be ignored here: only the corner moves, to 5, 6, and the 700 × 500 from
    // the step before stays.
    EXPECT_TRUE(WindowActions::setPosition(5, 6, 1, 1, WINDOW_POS_KEEP_SIZE));
    deliver();
    EXPECT_EQ(outer(), QRect(5, 6, 700, 500));
}

TEST_F(HostWindowTest, ActionsWaitForTheQueueAndAPositionAloneDoesNotShow)
{
    EXPECT_TRUE(WindowActions::setPosition(20, 30, 640, 480));
    // Still the starting geometry, since the call has only queued the move.
    EXPECT_EQ(window.geometry(), QRect(50, 60, 400, 300));
    deliver();
    EXPECT_EQ(window.geometry(), QRect(20, 30, 640, 480));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(HostWindowTest, SetTextSetsTheTitleAndAnEmptyTextClearsIt)
{
    EXPECT_TRUE(WindowActions::setTitle(QString::fromUtf8("Brenlow (4.13.0+25) – Grüße")));
    deliver();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Brenlow (4.13.0+25) – Grüße"));
    // An empty title also takes a block and a text of its own, which is why the count below is
    // four and not three.
    EXPECT_TRUE(WindowActions::setTitle(QString()));
    deliver();
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_EQ(g_counts.allocated, 4); // two blocks, two texts
}

TEST_F(HostWindowTest, RefreshMakesTheViewOnePixelLargerAndBack)
{
    auto *view = new RecordingView;
    window.embedView(view);
    window.show();
    const QSize size = view->size();
    // Embedding and showing may already have resized the view; clearing leaves only the sizes that
    // the refresh causes. A view of 400 × 300 would then record 401 × 301 followed by 400 × 300.
    view->sizes.clear();
    EXPECT_TRUE(WindowActions::refresh());
    deliver();
    EXPECT_EQ(view->sizes, (QList<QSize>{size + QSize(1, 1), size}));
    EXPECT_EQ(view->size(), size);
    // The test deletes the view itself, so the window has to let go of it first.
    window.releaseView();
    delete view;
}

TEST_F(HostWindowTest, MaximiseAndADragRequest)
{
    window.show();
    EXPECT_TRUE(WindowActions::maximize());
    deliver();
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    EXPECT_TRUE(WindowActions::drag());
    EXPECT_TRUE(brenlow_window_post(WINDOW_SYSCOMMAND_MESSAGE, WINDOW_SYSCOMMAND_MOVE_CAPTION, 0));
    deliver();
    // Without a host window there is nothing to post to, so the same drag request now reports
    // false.
    setHostWindow(nullptr);
    EXPECT_FALSE(WindowActions::drag());
}

TEST_F(HostWindowTest, UnknownActionsAndForeignPointersChangeNothing)
{
    window.setWindowTitle("BrenLow");
    // These live on the stack and never came from the window allocator. Acting on the position
    // would move and show the window, and freeing it would count as a bad free. They must stay in
    // scope until deliver() below has run.
    BrenlowWindowPosBlock foreignPosition{1, 2, 3, 4, 67};
    char16_t foreignText[] = u"intruder";
    BrenlowWindowTextBlock foreignBlock{foreignText};

    EXPECT_TRUE(brenlow_window_post(WINDOW_ACTION_MESSAGE, 99, 0));
    EXPECT_TRUE(brenlow_window_post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_SET_POS,
                                    reinterpret_cast<std::intptr_t>(&foreignPosition)));
    EXPECT_TRUE(brenlow_window_post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_SET_TEXT,
                                    reinterpret_cast<std::intptr_t>(&foreignBlock)));
    EXPECT_TRUE(brenlow_window_post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_SET_POS, 0));
    // Our block carrying a foreign text: the block is freed, the text left alone.
    auto *ours = static_cast<BrenlowWindowTextBlock *>(brenlow_window_alloc(sizeof(BrenlowWindowTextBlock)));
    ours->text = foreignText;
    EXPECT_TRUE(brenlow_window_post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_SET_TEXT,
                                    reinterpret_cast<std::intptr_t>(ours)));
    // Our text without its terminating NUL is not read past its end.
    auto *cut = static_cast<BrenlowWindowTextBlock *>(brenlow_window_alloc(sizeof(BrenlowWindowTextBlock)));
    // Room for exactly two characters, both filled, so no terminator fits. The title must stay
    // unchanged, and TearDown still expects both the block and its text to be freed.
    cut->text = static_cast<char16_t *>(brenlow_window_alloc(2 * sizeof(char16_t)));
    cut->text[0] = u'a';
    cut->text[1] = u'b';
    EXPECT_TRUE(brenlow_window_post(WINDOW_ACTION_MESSAGE, WINDOW_ACTION_SET_TEXT,
                                    reinterpret_cast<std::intptr_t>(cut)));
    deliver();

    EXPECT_EQ(window.geometry(), QRect(50, 60, 400, 300));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "BrenLow");
    EXPECT_EQ(std::u16string(foreignText), u"intruder");
}

TEST_F(HostWindowTest, ABlockWhosePostFailsIsFreedByTheApplicationSide)
{
    setHostWindow(nullptr);
    EXPECT_FALSE(WindowActions::setTitle("lost"));
    EXPECT_FALSE(WindowActions::setPosition(1, 2, 3, 4));
    // Two allocations for the title, its block and its text, and one for the position. TearDown
    // checks that all three were given back although nothing was delivered.
    EXPECT_EQ(g_counts.allocated, 3);
}

TEST_F(HostWindowTest, AtCreationTheWindowIsCentredOnTheScreenKeepingItsSize)
{
    // The origin of 10, 10 gives way to centring, while the size of 300 × 200 is kept.
    window.createWindow("BrenLow", QPoint(10, 10), QSize(300, 200));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(window.geometry().center(), area.center());
    EXPECT_EQ(window.windowTitle(), "BrenLow");
}

TEST_F(HostWindowTest, TheWindowIconIsDrawnFromTheSvgAtEverySize)
{
    const QIcon icon = hostWindowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().size(), 7);
    // The middle pixel must be fully opaque, so an icon that has its sizes but was drawn blank
    // fails here.
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().pixelColor(16, 16).alpha(), 255);
}
