#include "FirstPaint.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using browser::FirstPaint;

// Whether the page has drawn after each of the engine's events, which are: "S <address>" a load
// started, "C <address>" its document was created, "P" the document painted, "E+" / "E-" the
// load succeeded / failed or stopped, "Q" a frame of the page painted, "T" the settle time after
// the load's end passed, "A" abandoned (the renderer ended, a notice stands there).
// The handler is told exactly at the changes.
TEST(FirstPaint, APageCountsAsDrawnFromItsOwnFirstPaint) {
    const struct {
        const char* name;
        QStringList events;
        const char* expected; // 'w' waiting for a paint, 'd' drawn, after each event
    } cases[] = {
        {"game page painted after its load ended",
         {"S http://g/", "C http://g/", "E+", "P"},
         "wwwd"},
        {"blank page", {"S about:blank", "C about:blank", "E+"}, "ddd"},
        {"client's own address", {"S client://loadgame|http://g/", "E+"}, "dd"},
        {"the old document's paint before the new one exists",
         {"S http://g/", "P", "C http://g/", "P"},
         "wwwd"},
        {"a blank page's late commit is not the page's",
         {"S http://g/", "C about:blank", "P", "C http://g/", "P"},
         "wwwwd"},
        {"load failed", {"S http://g/", "E-"}, "wd"},
        {"stopped after the commit", {"S http://g/", "C http://g/", "E-"}, "wwd"},
        {"a document that never says it exists", {"S http://g/", "E+"}, "wd"},
        {"renderer ended", {"S http://g/", "C http://g/", "A"}, "wwd"},
        {"reloaded after it had painted",
         {"S http://g/", "C http://g/", "P", "S http://g/", "C http://g/", "E+", "P"},
         "wwdwwwd"},
        {"one full-size frame, its top document never painting",
         {"S http://g/", "C http://g/", "Q", "E+", "T"},
         "wwddd"},
        {"a frame painted after the load ended", {"S http://g/", "C http://g/", "E+", "Q"}, "wwwd"},
        {"a frame of the document going, before the new one exists",
         {"S http://g/", "Q", "C http://g/", "E+", "P"},
         "wwwwd"},
        {"an empty body, settled after its load",
         {"S http://g/", "C http://g/", "E+", "T"},
         "wwwd"},
        {"settle time only once the load ended", {"S http://g/", "C http://g/", "T", "P"}, "wwwd"},
        {"a newer load is not settled by the one before",
         {"S http://g/", "C http://g/", "E+", "S http://g/", "T", "C http://g/", "T", "E+", "T"},
         "wwwwwwwwd"},
        {"a paint after it settled changes nothing",
         {"S http://g/", "C http://g/", "E+", "T", "P", "Q"},
         "wwwddd"},
    };
    for (const auto& c : cases) {
        QString told;
        bool drawn = true;
        FirstPaint paint([&](bool d) {
            told += d ? QLatin1Char('d') : QLatin1Char('w');
            drawn = d;
        });
        QString seen, changes;
        bool before = true;
        for (const QString& e : c.events) {
            const QString address = e.mid(2);
            if (e.startsWith(QLatin1Char('S')))
                paint.LoadStarted(address);
            else if (e.startsWith(QLatin1Char('C')))
                paint.Committed(address);
            else if (e == QLatin1String("P"))
                paint.Painted();
            else if (e.startsWith(QLatin1Char('E')))
                paint.LoadEnded(e == QLatin1String("E+"));
            else if (e == QLatin1String("Q"))
                paint.FramePainted();
            else if (e == QLatin1String("T"))
                paint.Settled();
            else if (e == QLatin1String("A"))
                paint.Abandoned();
            seen += paint.Drawn() ? QLatin1Char('d') : QLatin1Char('w');
            EXPECT_EQ(drawn, paint.Drawn()) << c.name << ": handler after " << e.toStdString();
            if (paint.Drawn() != before)
                changes += seen.back();
            before = paint.Drawn();
        }
        EXPECT_EQ(seen.toStdString(), c.expected) << c.name;
        EXPECT_EQ(told, changes) << c.name; // once for each change, never for none
    }
}

} // namespace
