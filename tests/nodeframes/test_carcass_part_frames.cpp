// The carcass part pages: which controls tell their host of a change (left, Enter, clicked),
// the bevel height from its angle, the bottom's legs controls.
#include "controls/ui/FloatEdit.h"
#include "nodeframes/ui/CarcassPartFrames.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace test_carcass_part_frames {

// Gathers the object names of the controls a page reports, in the order they were told, so a test
// can compare both who told and how many times.
struct TPartLog {
    QStringList senders;
    // The closure keeps a pointer to this log, so the log has to be alive whenever the frame it
    // listens to tells of a change.
    void Listen(TFrameMatCupboardPart &frame)
    {
        frame.SetOnChange([this](QObject *sender) { senders << sender->objectName(); });
    }
    // Hands over the names so far and leaves the list empty, so each check sees just what happened
    // since the one before.
    QStringList Take() { return std::exchange(senders, {}); }
};

// Delivers the focus-out event straight to the edit. The frames here are not shown, so real focus
// can't be relied on; sendEvent returns after the event is handled, so the log can be read at
// once.
void LeaveEdit(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

void EnterIn(QWidget *edit) { QTest::keyClick(edit, Qt::Key_Return); }

// Finds a child by object name and type. A missing one is recorded as a failure and returned as
// null, since a gtest ASSERT can't be used in a function that returns a value.
template <class T> T *Control(QWidget &frame, const char *name)
{
    T *w = frame.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Runs a table of pages: each act is done on one control, and the log must then hold exactly that
// control's name once, or nothing where the row says false. A second telling, or one from another
// control, fails too.
TEST(CarcassPartFrames, EachPageTellsItsHostOfTheChangesItRoutes)
{
    enum TAct { Leave, Enter, Click };
    struct Case {
        const char *control;
        TAct act;
        bool told;
    };
    // Holds a maker instead of a frame, so each page is built fresh inside the loop and only one
    // is alive at a time.
    struct Page {
        std::function<std::unique_ptr<TFrameMatCupboardPart>()> make;
        std::vector<Case> cases;
    };
    // The lambdas return pointers to different page classes; std::function converts each result to
    // the base pointer, which lets them share one table.
    const auto of = [](auto maker) { return std::function<std::unique_ptr<TFrameMatCupboardPart>()>(maker); };
    const std::vector<Page> pages = {
        {of([] { return std::make_unique<TFrameMatCupboardCover>(); }),
         {{"edRightCover", Leave, true}, {"edBackCover", Enter, true}, {"feBackLeftA", Leave, true}, {"feRubFront", Enter, true},
          {"rbExclude", Click, true}}},
        {of([] { return std::make_unique<TFrameMatCupboardBack>(); }),
         {{"edBottom", Leave, true}, {"edRubric", Enter, true}, {"IsCutter", Click, true}, {"cbQuarter", Click, true},
          {"rbInclude", Click, true}, {"feWidth", Leave, true}}},
        {of([] { return std::make_unique<TFrameMatCupboardBottom>(); }),
         {{"feRubFront", Leave, true}, {"feRubFront", Enter, true}, {"rbInclude", Click, true}}},
        {of([] { return std::make_unique<TFrameMatCupboardSideLeft>(); }),
         {{"chIsDilute", Click, true}, {"edDiluteZ", Enter, true}, {"edDiluteY", Leave, true}, {"edAngle", Leave, true}}},
        // The plinth tells of Enter only.
        {of([] { return std::make_unique<TFrameMatCupboardSocle>(); }),
         {{"edSocleMZ", Leave, false}, {"edSocleSY", Leave, false}, {"edSocleMZ", Enter, true}, {"edSocleSY", Enter, true}}},
        {of([] { return std::make_unique<TFrameMatCupboardSidebar>(); }),
         {{"edSideBarMY", Leave, true}, {"edSideBarSY", Enter, true}, {"rbInclude", Click, true}}},
        {of([] { return std::make_unique<TFrameMatCupboardSlatBack>(); }),
         {{"feSlatBackSize", Enter, true}, {"feSlatBackMZ", Leave, true}, {"rbGoriz", Click, true}}},
        {of([] { return std::make_unique<TFrameMatCupboardSlatFront>(); }),
         {{"feSlatFrontMZ", Enter, true}, {"feSlatFrontSize", Leave, true}}},
        // The legs page tells of nothing.
        {of([] { return std::make_unique<TFrameMatCupboardLegs>(); }),
         {{"feLegsMoveX", Leave, false}, {"feLegsMoveZ", Enter, false}}},
    };
    for (const Page &page : pages) {
        std::unique_ptr<TFrameMatCupboardPart> frame = page.make();
        SCOPED_TRACE(frame->objectName().toStdString());
        TPartLog log;
        // Without a closure nothing is told, and nothing breaks.
        for (const Case &c : page.cases)
            if (c.act == Enter) EnterIn(Control<QWidget>(*frame, c.control));
        // Listening starts only after the Enter pass above, so nothing from that pass can reach
        // the first check.
        log.Listen(*frame);
        for (const Case &c : page.cases) {
            SCOPED_TRACE(c.control);
            QWidget *w = Control<QWidget>(*frame, c.control);
            if (!w) continue;
            switch (c.act) {
            case Leave: LeaveEdit(w); break;
            case Enter: EnterIn(w); break;
            // The cast is unchecked, so a Click row must name a check box, radio button or other
            // QAbstractButton. click() does nothing on a disabled button, so such a control must
            // also be enabled as the page is built.
            case Click: static_cast<QAbstractButton *>(w)->click(); break;
            }
            EXPECT_EQ(log.Take(), c.told ? QStringList{QString::fromLatin1(c.control)} : QStringList());
        }
    }
}

// The expected heights fit length times the tangent of the angle, rounded to a whole number: 100 ×
// tan 45° = 100, and 100 × tan 30° = 57.7, which becomes 58. An angle of 0 gives 0 whatever the
// length.
TEST(CarcassPartFrames, EnterInTheAngleSetsTheBevelHeight)
{
    struct Case {
        double angle, length, height;
    };
    for (const Case c : {Case{45, 100, 100}, Case{30, 100, 58}, Case{0, 250, 0}}) {
        TFrameMatCupboardSideRight side;
        TPartLog log;
        // 7 is none of the expected heights, so an edit still holding 7 proves that nothing was
        // worked out.
        side.edDiluteY->WriteValue(7);
        side.edAngle->WriteValue(c.angle);
        side.edDiluteZ->WriteValue(c.length);
        // Before the host gives its closure: nothing.
        EnterIn(side.edAngle);
        EXPECT_DOUBLE_EQ(side.edDiluteY->Value(), 7);
        log.Listen(side);
        EnterIn(side.edAngle);
        EXPECT_DOUBLE_EQ(side.edDiluteY->Value(), c.height) << c.angle;
        // One name only: filling in the height edit must not be told as a change of its own.
        EXPECT_EQ(log.Take(), QStringList{QStringLiteral("edAngle")});
    }
}

// Follows the tick through both states. Ticking enables the three controls silently; unticking is
// told to the host but leaves them enabled.
TEST(CarcassPartFrames, TheBottomsLegsControlsComeOnWithTheTickAndTheUntickIsTold)
{
    TFrameMatCupboardBottom bottom;
    TPartLog log;
    log.Listen(bottom);
    const std::vector<QWidget *> legs = {bottom.cbLegs, bottom.feRubricX, bottom.feRubricZ};
    for (QWidget *w : legs) EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(bottom.rbExclude->isChecked());
    bottom.cbIsLegs->click();
    for (QWidget *w : legs) EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(log.Take().isEmpty());
    bottom.cbIsLegs->click();
    EXPECT_EQ(log.Take(), QStringList{QStringLiteral("cbIsLegs")});
    for (QWidget *w : legs) EXPECT_TRUE(w->isEnabled());
    // A leg chosen from the list is told.
    bottom.cbLegs->addItem(QStringLiteral("Опора 100"));
    // Emits the signal itself, because Qt sends activated for a user's choice and not when the
    // index is set from code.
    bottom.cbLegs->activated(0);
    EXPECT_EQ(log.Take(), QStringList{QStringLiteral("cbLegs")});
}

// Calls the key handlers directly instead of sending key events, which checks their own filtering
// of the key passed in.
TEST(CarcassPartFrames, TheNamedKeyHandlersTellOfEnterOnlyAndTheLegsListDropsWide)
{
    TFrameMatCupboardCover cover;
    TFrameMatCupboardBack back;
    TFrameMatCupboardBottom bottom;
    TFrameMatCupboardSideLeft side;
    TFrameMatCupboardSocle socle;
    TFrameMatCupboardSidebar sidebar;
    TFrameMatCupboardSlatBack slatBack;
    TFrameMatCupboardSlatFront slatFront;
    struct Case {
        TFrameMatCupboardPart *frame;
        QObject *edit;
        std::function<void(int key)> press;
    };
    // The lambdas capture the frames by reference, so the frames are declared before this table
    // and outlive it.
    const Case cases[] = {
        {&cover, cover.edLeftCover, [&](int k) { cover.edLeftCoverKeyPress(cover.edLeftCover, k); }},
        {&back, back.edRight, [&](int k) { back.edRightKeyPress(back.edRight, k); }},
        {&bottom, bottom.feRubFront, [&](int k) { bottom.feRubFrontKeyPress(bottom.feRubFront, k); }},
        {&side, side.edDiluteZ, [&](int k) { side.edDiluteZKeyPress(side.edDiluteZ, k); }},
        {&socle, socle.edSocleMZ, [&](int k) { socle.edSocleMZKeyPress(socle.edSocleMZ, k); }},
        {&sidebar, sidebar.edSideBarMY, [&](int k) { sidebar.edSideBarMYKeyPress(sidebar.edSideBarMY, k); }},
        {&slatBack, slatBack.feSize, [&](int k) { slatBack.feSlatBackSizeKeyPress(slatBack.feSize, k); }},
        {&slatFront, slatFront.feShift, [&](int k) { slatFront.feSlatFrontMZKeyPress(slatFront.feShift, k); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame->objectName().toStdString());
        c.press(Qt::Key_Return); // no closure yet: nothing
        TPartLog log;
        log.Listen(*c.frame);
        c.press(Qt::Key_A);
        EXPECT_TRUE(log.Take().isEmpty());
        c.press(Qt::Key_Return);
        c.press(Qt::Key_Enter);
        // Return and the keypad's Enter are different Qt keys; each must be told once, hence the
        // same name twice.
        EXPECT_EQ(log.Take(), (QStringList{c.edit->objectName(), c.edit->objectName()}));
    }
    // The angle: only Enter works out the height.
    TPartLog log;
    // The closure given to this frame in the loop points to a log that ended with its iteration,
    // so a live log has to be set before the angle handler runs.
    log.Listen(side);
    side.edAngle->WriteValue(45);
    side.edDiluteZ->WriteValue(100);
    side.edAngleKeyPress(side.edAngle, Qt::Key_A);
    // Empty also shows that the two WriteValue calls above, made while listening, are not told as
    // changes.
    EXPECT_TRUE(log.Take().isEmpty());
    side.edAngleKeyPress(side.edAngle, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(side.edDiluteY->Value(), 100);
    bottom.cbLegsDropDown();
    EXPECT_EQ(bottom.cbLegs->view()->minimumWidth(), 300);
}

}

#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <set>

namespace test_carcass_part_frames {

// The captions the page shows beside its edits.
QStringList PictureEditCaptions(QWidget &frame)
{
    // Reads only group boxes laid out as forms, and only label cells holding a QLabel; rows
    // without one are passed over.
    QStringList out;
    for (QGroupBox *g : frame.findChildren<QGroupBox *>())
        if (auto *form = qobject_cast<QFormLayout *>(g->layout()))
            for (int row = 0; row < form->rowCount(); ++row)
                if (QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole))
                    if (auto *l = qobject_cast<QLabel *>(label->widget())) out << l->text();
    return out;
}

// Every page shows its picture above its groups: the part in its colour, measure lines in red,
// each captioned as one of the page's edits; the pages' pictures differ.
TEST(CarcassPartFrames, EachPageShowsAPictureOfWhatItsParametersMeasure)
{
    struct TPictureCase {
        std::unique_ptr<TFrameMatCupboardPart> frame;
        TPartPicture::TKind kind;
        int measures;
    };
    // A plain array, because a vector's braced list would have to copy its elements and a
    // unique_ptr can't be copied.
    TPictureCase cases[] = {
        {std::make_unique<TFrameMatCupboardCover>(), TPartPicture::Cover, 4},
        {std::make_unique<TFrameMatCupboardBack>(), TPartPicture::Back, 5},
        {std::make_unique<TFrameMatCupboardBottom>(), TPartPicture::Bottom, 3},
        {std::make_unique<TFrameMatCupboardSideRight>(), TPartPicture::Side, 3},
        {std::make_unique<TFrameMatCupboardSideLeft>(), TPartPicture::Side, 3},
        {std::make_unique<TFrameMatCupboardSocle>(), TPartPicture::Socle, 2},
        {std::make_unique<TFrameMatCupboardSidebar>(), TPartPicture::Sidebar, 2},
        {std::make_unique<TFrameMatCupboardSlatBack>(), TPartPicture::SlatBack, 2},
        {std::make_unique<TFrameMatCupboardSlatFront>(), TPartPicture::SlatFront, 2},
        {std::make_unique<TFrameMatCupboardLegs>(), TPartPicture::Legs, 2},
    };
    // Keeps each picture's raw bytes, so equal pictures collapse into one entry: ten pages, with
    // the two sides alike, leave nine. Pictures of different size also count as different, so both
    // sides must be laid out alike.
    std::set<QByteArray> drawn;
    for (TPictureCase &c : cases) {
        TFrameMatCupboardPart &frame = *c.frame;
        SCOPED_TRACE(frame.objectName().toStdString());
        ASSERT_NE(frame.imParams, nullptr);
        EXPECT_EQ(frame.imParams->Kind(), c.kind);
        EXPECT_EQ(frame.layout()->itemAt(0)->widget(), frame.imParams);
        const QStringList captions = TPartPicture::Captions(c.kind);
        EXPECT_EQ(captions.size(), c.measures);
        const QStringList edits = PictureEditCaptions(frame);
        for (const QString &caption : captions) EXPECT_TRUE(edits.contains(caption)) << caption.toStdString();

        frame.resize(260, 420);
        // grab() renders the widget without showing it. The fixed 32-bit format makes the pixel
        // bytes comparable between pages.
        const QImage image = frame.imParams->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        // Set this variable to an existing folder to keep an image of each page; the checks don't
        // depend on it.
        if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty())
            frame.grab().save(shots + QLatin1Char('/') + frame.objectName() + QStringLiteral(".png"));
        int part = 0, measure = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor px = image.pixelColor(x, y);
                // The part colour must match exactly, so blended edge pixels are not counted.
                if (px.rgb() == QColor::fromRgb(TPartPicture::PartColour).rgb()) ++part;
                // Red is matched loosely to take in softened line edges: (200, 40, 40) counts,
                // while a pale (255, 128, 128) does not.
                if (px.red() > 150 && px.green() < 90 && px.blue() < 90) ++measure;
            }
        EXPECT_GT(part, 50);
        // The threshold grows with the number of measures: the cover's 4 need more than 40 red
        // pixels, the legs' 2 more than 20.
        EXPECT_GT(measure, 10 * c.measures);
        // This QByteArray constructor copies the bytes, so the entry stays valid after the image
        // is gone.
        drawn.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    // Both sides share a picture; every other page has its own.
    EXPECT_EQ(drawn.size(), 9u);
}

}
