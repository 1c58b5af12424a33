// Stand-ins for a test that cannot run, for GoogleTest and for Qt Test.
#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <cstring>

#include "testbed/require.h"

namespace {

const char* Group = "";

TEST(StandIn, CannotRun) {
    PELNOR_GTEST_SKIP(Group, "the stand-in cannot run here");
}

TEST(StandIn, NotAskedForInThisRun) {
    PELNOR_GTEST_NOT_THIS_RUN("another run covers it");
}

class QtStandIn : public QObject {
    Q_OBJECT
  private slots:
    void cannotRun() { PELNOR_QSKIP(Group, "the stand-in cannot run here"); }
    void notAskedForInThisRun() { PELNOR_QSKIP_NOT_THIS_RUN("another run covers it"); }
};

}  // namespace

// Usage: require_standin gtest|qt GROUP
int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    Group = argv[2];
    int alone = 1;
    if (std::strcmp(argv[1], "qt") == 0) {
        QtStandIn test;
        return QTest::qExec(&test, alone, argv);
    }
    testing::InitGoogleTest(&alone, argv);
    return RUN_ALL_TESTS();
}

#include "require_standin.moc"
