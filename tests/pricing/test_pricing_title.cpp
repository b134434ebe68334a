// The order's title sheet handed to its sink: the calls in their order, the picture made after
// Initialize and before the total, the sink released when a step throws.
#include "framework/Error.h"
#include "pricing/TitleSheet.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace pricing_title_test {

// Checks the calls PrintOrderTitle makes on a title sheet sink, with a recorder that keeps each
// call as one string. The inputs are a program title and three callbacks for the picture, the
// total and the order texts; a separate list notes when the picture and total callbacks run. The
// same inputs are then printed into a sink that throws while showing, and once more with a picture
// callback that throws, and both times the release has to be the last call.
class TRecordingTitle : public Pricing::ITitleSheetSink {
public:
    void Initialize(const QString &text) override { Calls << QStringLiteral("Initialize ") + text; }
    void SetProgramVersion(const QString &title) override { Calls << QStringLiteral("SetProgramVersion ") + title; }
    // Fixed notation with two decimals keeps the cents of a large total, such as 1234567.89, in
    // the record.
    void SetItogSumm(double total) override { Calls << QStringLiteral("SetItogSumm %1").arg(total, 0, 'f', 2); }
    void InitMorvaReport(const Pricing::TOrderTexts &o) override
    {
        Calls << QStringList{QStringLiteral("InitMorvaReport"), o.Number, o.Name, o.Customer, o.Address, o.MadeDate,
                             o.OrderDate, o.Shop}
                     .join(QLatin1Char(' '));
    }
    void ClearParameters() override { Calls << QStringLiteral("ClearParameters"); }
    void SetMorvaMainPicture(const QString &file) override { Calls << QStringLiteral("SetMorvaMainPicture ") + file; }
    void ShowMorvaTitleReport() override
    {
        Calls << QStringLiteral("ShowMorvaTitleReport");
        if (ThrowOnShow) throw NkError(QStringLiteral("no printer"));
    }
    void Deinitialize() override { Calls << QStringLiteral("Deinitialize"); }
    QStringList Calls;
    bool ThrowOnShow = false;
};

}
using pricing_title_test::TRecordingTitle;

TEST(PricingTitleSheet, CallsTheSinkInItsOrderAndReleasesItAfterAFailure)
{
    QStringList steps;
    Pricing::TTitleSheetInputs in;
    in.ProgramTitle = QStringLiteral("Nk3D 1.0");
    in.MakePicture = [&] {
        steps << QStringLiteral("picture");
        return QStringLiteral("/data/PrintFile/title.jpg");
    };
    in.Total = [&] {
        steps << QStringLiteral("total");
        return 1234567.89;  // beyond what 32 bits hold to the cent
    };
    in.Order = [] {
        // Filled by position, in the order the recorder writes the fields: MadeDate is 01.02.2027
        // and OrderDate 15.01.2027, so swapped dates would show.
        return Pricing::TOrderTexts{QStringLiteral("17"), QStringLiteral("Кухня"), QStringLiteral("Иванов"), QStringLiteral("Мира, 1"),
                                    QStringLiteral("01.02.2027"), QStringLiteral("15.01.2027"), QStringLiteral("Салон")};
    };
    TRecordingTitle sink;
    Pricing::PrintOrderTitle(in, sink);
    // The first entry is the method's name followed by its argument, which is the word
    // "Initialize" itself.
    EXPECT_EQ(sink.Calls, (QStringList{QStringLiteral("Initialize Initialize"), QStringLiteral("SetProgramVersion Nk3D 1.0"),
                                       QStringLiteral("SetItogSumm 1234567.89"),
                                       QStringLiteral("InitMorvaReport 17 Кухня Иванов Мира, 1 01.02.2027 15.01.2027 Салон"),
                                       QStringLiteral("ClearParameters"),
                                       QStringLiteral("SetMorvaMainPicture /data/PrintFile/title.jpg"),
                                       QStringLiteral("ShowMorvaTitleReport"), QStringLiteral("Deinitialize")}));
    // The picture is made before the total is asked for, although its path reaches the sink after
    // SetItogSumm. This has to be compared before the prints below, which use the same callbacks
    // and would add to steps.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("picture"), QStringLiteral("total")}));

    TRecordingTitle failing;
    failing.ThrowOnShow = true;
    EXPECT_THROW(Pricing::PrintOrderTitle(in, failing), NkError);
    EXPECT_EQ(failing.Calls.back(), QStringLiteral("Deinitialize"));
    // A picture that cannot be made throws before the total: the sink is released all the same.
    in.MakePicture = []() -> QString { throw NkError(QStringLiteral("render failed")); };
    TRecordingTitle early;
    EXPECT_THROW(Pricing::PrintOrderTitle(in, early), NkError);
    // Neither SetItogSumm nor InitMorvaReport is here: the failed picture ends the print right
    // after the program title.
    EXPECT_EQ(early.Calls, (QStringList{QStringLiteral("Initialize Initialize"), QStringLiteral("SetProgramVersion Nk3D 1.0"),
                                        QStringLiteral("Deinitialize")}));
}
