// Step statistics and recorded contacts: exact counts of what a step worked
// on, times that are never negative and add up to the step's total, and
// contacts of resting solids that outlive the steps that skip them.

#include <algorithm>
#include <vector>

#include "pelk/debug/StepStatistics.h"
#include "pelk/joints/Joint.h"
#include "pelk/motors/SpringMotor.h"
#include "pelk/world/PhysicsListener.h"
#include "support/PelkTestSupport.h"

using namespace pelk;
using pelktest::at;
using pelktest::makeQuietSimulator;

namespace {

// Makes a solid at the given pose and gives it one cube of edge side, set at the solid's own
// origin by the identity matrix; every crate, block and bob in these tests is built this way.
Solid* addBoxSolid(Simulator& sim, bool isStatic, const Matrix44& pose, float side) {
    Solid* s = sim.createSolid(isStatic, pose);
    s->addBox(Vec3(side, side, side), Matrix44(), defaultMaterial);
    return s;
}

// Every count of a record, in one comparable value.
struct Counts {
    // Fields keep the order of countsOf and of every braced literal below, so that {2, 1, 2, 4, 4,
    // 1, 1} reads as awake, sleeping, static, contacts, resting, joints, motors.
    size_t awake, sleeping, statics, contacts, resting, joints, motors;
    bool operator==(const Counts& o) const {
        return awake == o.awake && sleeping == o.sleeping && statics == o.statics &&
               contacts == o.contacts && resting == o.resting && joints == o.joints &&
               motors == o.motors;
    }
};

// Lets gtest print a Counts in a failed EXPECT_EQ as named numbers rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "awake " << c.awake << ", sleeping " << c.sleeping << ", static " << c.statics
               << ", contacts " << c.contacts << ", resting " << c.resting << ", joints "
               << c.joints << ", motors " << c.motors;
}

// Positional aggregate initialisation, so reordering either these fields or those of Counts
// silently swaps counts.
Counts countsOf(const StepStatistics& s) {
    return {s.awakeSolids,     s.sleepingSolids, s.staticSolids, s.contacts,
            s.restingContacts, s.joints,         s.motors};
}

// The sum must equal the total exactly, so no time may be spent in a step outside the three
// phases.
void expectTimesAddUp(const StepStatistics& s) {
    EXPECT_GE(s.collisionNanoseconds, 0);
    EXPECT_GE(s.solverNanoseconds, 0);
    EXPECT_GE(s.layerNanoseconds, 0);
    EXPECT_EQ(s.collisionNanoseconds + s.solverNanoseconds + s.layerNanoseconds,
              s.totalNanoseconds);
}

// Ground, two crates sunk a millimetre into it (the second put to sleep), a
// bob on a hinge from a fixed block, and a spring motor on the first crate.
class StatisticsScene : public testing::Test {
protected:
    // Recording is on before any solid exists, so the first step finds the sleeper's contacts. The
    // crate's centre is at 0.499 and its half side 0.5, so its bottom face is at -0.001, a
    // millimetre under the plane y = 0, and each of its four bottom corners gives one contact.
    void SetUp() override {
        sim = makeQuietSimulator(Vec3(0.0f, -9.81f, 0.0f));
        sim->setContactRecording(true);
        // Counted as static, like the block made below, which gives the two statics of every
        // Counts literal here.
        ground = sim->createSolid(true, Matrix44());
        float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        ground->addPlane(plane, defaultMaterial);
        crate = addBoxSolid(*sim, false, at(0.0f, 0.499f, 0.0f), 1.0f);
        sleeper = addBoxSolid(*sim, false, at(5.0f, 0.499f, 0.0f), 1.0f);
        // Put to sleep before the first step, so no step ever tests it against the ground.
        sleeper->setAsleep(true);
        block = addBoxSolid(*sim, true, at(10.0f, 5.5f, 0.0f), 0.5f);
        bob = addBoxSolid(*sim, false, at(10.0f, 4.0f, 0.0f), 0.2f);
        hinge = sim->createHingeJoint(bob, block, Point3(10.0f, 5.0f, 0.0f), Vec3(0, 0, 1));
        spring = sim->createSpringMotor(crate);
    }

    // Advances by exactly one step size, so each call runs one step and getLastStepStatistics then
    // describes it.
    void step() { sim->advance(sim->getStepSize()); }

    pelktest::SimulatorPtr sim;
    Solid* ground = nullptr;
    Solid* crate = nullptr;
    Solid* sleeper = nullptr;
    Solid* block = nullptr;
    Solid* bob = nullptr;
    Joint* hinge = nullptr;
    SpringMotor* spring = nullptr;
};

// The crate's four contacts are made in the step; the sleeping crate's four
// are found once, as recording starts, and listed first as resting.
TEST_F(StatisticsScene, CountsAreExact) {
    step();
    const StepStatistics& s = sim->getLastStepStatistics();
    // Awake are the crate and the bob; asleep is the sleeper; static are the ground and the block;
    // the crate makes 4 contacts; the sleeper keeps 4 resting ones; and there are the hinge and
    // the spring.
    EXPECT_EQ(countsOf(s), (Counts{2, 1, 2, 4, 4, 1, 1}));
    EXPECT_EQ(s.steps, 1u);
    const std::vector<ContactEvent>& contacts = sim->getContacts();
    // Eight contacts are the sleeper's four resting ones followed by the crate's four new ones.
    ASSERT_EQ(contacts.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(contacts[i].solid, i < 4 ? sleeper : crate) << "dynamic solids first";
        EXPECT_EQ(contacts[i].otherSolid, ground);
    }
    EXPECT_TRUE(sleeper->isAsleep()) << "finding its contacts did not wake it";
}

TEST_F(StatisticsScene, TimesAreNonNegativeAndAddUpToTheTotal) {
    step();
    const StepStatistics& s = sim->getLastStepStatistics();
    expectTimesAddUp(s);
    EXPECT_GT(s.collisionNanoseconds, 0) << "four contacts were found";
    EXPECT_GT(s.solverNanoseconds, 0) << "a hinge and contacts were solved";
    EXPECT_GT(s.layerNanoseconds, 0);
}

TEST_F(StatisticsScene, AnAdvanceSumsItsStepsAndKeepsTheLastCounts) {
    step();
    sim->advance(sim->getStepSize() * 5.5f);
    // Both are references held across the next advance and read again further down, so the
    // simulator must update these records in place.
    const StepStatistics& advance = sim->getAdvanceStatistics();
    const StepStatistics& last = sim->getLastStepStatistics();
    EXPECT_EQ(advance.steps, 5u);
    expectTimesAddUp(advance);
    // Strictly greater, since the sum covers five steps and the last record only one.
    EXPECT_GT(advance.totalNanoseconds, last.totalNanoseconds);
    EXPECT_GE(advance.collisionNanoseconds, last.collisionNanoseconds);
    EXPECT_GE(advance.solverNanoseconds, last.solverNanoseconds);
    EXPECT_EQ(countsOf(advance), countsOf(last));

    // Half a step more runs none: no time, and the counts stay.
    sim->advance(sim->getStepSize() * 0.4f);
    EXPECT_EQ(advance.steps, 0u);
    EXPECT_EQ(advance.totalNanoseconds, 0);
    EXPECT_EQ(advance.collisionNanoseconds + advance.solverNanoseconds + advance.layerNanoseconds,
              0);
    EXPECT_EQ(countsOf(advance), countsOf(last));
}

// Matches only the solid field, so contacts where s is the otherSolid are left out; here the
// ground is always otherSolid. The order of getContacts is kept.
std::vector<ContactEvent> contactsOf(const Simulator& sim, const Solid* s) {
    std::vector<ContactEvent> found;
    for (const ContactEvent& c : sim.getContacts()) {
        if (c.solid == s) {
            found.push_back(c);
        }
    }
    return found;
}

TEST_F(StatisticsScene, ContactsOfASolidThatFallsAsleepAreKeptUntilItWakes) {
    step();
    const std::vector<ContactEvent> made = contactsOf(*sim, crate);
    ASSERT_EQ(made.size(), 4u);

    // Asleep, the crate is no longer tested against the ground: its contacts
    // stay as they were made.
    crate->setAsleep(true);
    step();
    // Only the bob is awake now; no pair is tested, so contacts is 0, and resting holds both
    // crates' four.
    EXPECT_EQ(countsOf(sim->getLastStepStatistics()), (Counts{1, 2, 2, 0, 8, 1, 1}));
    const std::vector<ContactEvent> kept = contactsOf(*sim, crate);
    ASSERT_EQ(kept.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Exact float equality shows the kept contacts are the ones made, not recomputed.
        EXPECT_EQ(kept[i].point.x, made[i].point.x);
        EXPECT_EQ(kept[i].depth, made[i].depth);
    }
    step();
    EXPECT_EQ(contactsOf(*sim, crate).size(), 4u) << "for as long as it sleeps";

    // Awake again, it is tested again and its contacts are new.
    crate->setAsleep(false);
    step();
    // Back to the first step's counts: the crate is tested again and the sleeper's four stay
    // resting.
    EXPECT_EQ(countsOf(sim->getLastStepStatistics()), (Counts{2, 1, 2, 4, 4, 1, 1}));
    EXPECT_EQ(contactsOf(*sim, crate).size(), 4u);
}

// Switched on in a world at rest, recording still finds the contacts of the
// sleeping solids: their pairs are tested once more, which moves nothing.
TEST_F(StatisticsScene, RecordingSwitchedOnLateFindsTheContactsOfSleepingSolids) {
    // With recording off the crate's contacts made while awake are not kept, and the sleeper's are
    // never found.
    sim->setContactRecording(false);
    step();
    crate->setAsleep(true);
    step();
    // Taken before recording is switched on, to check that the one extra test of sleeping pairs
    // leaves all 16 elements bit for bit unchanged.
    const Matrix44 before = crate->getTransform();
    sim->setContactRecording(true);
    step();
    EXPECT_EQ(countsOf(sim->getLastStepStatistics()), (Counts{1, 2, 2, 0, 8, 1, 1}))
        << "both sleeping crates' contacts, found this once";
    EXPECT_EQ(sim->getContacts().size(), 8u);
    EXPECT_TRUE(crate->isAsleep());
    EXPECT_TRUE(sleeper->isAsleep());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(crate->getTransform()[i], before[i]) << "element " << i;
    }
    // A second step finds nothing new; the eight found once are carried as resting.
    step();
    EXPECT_EQ(countsOf(sim->getLastStepStatistics()), (Counts{1, 2, 2, 0, 8, 1, 1}));
    EXPECT_EQ(sim->getContacts().size(), 8u);
}

// A listener never hears of contacts that do not act: a sleeping solid that
// has one is not searched for contacts when recording starts.
class CountingListener : public PhysicsListener {
public:
    // Counts each call; the test expects none at all.
    bool onContact(const ContactEvent&) override {
        ++heard;
        return true;
    }
    int heard = 0;
};

TEST_F(StatisticsScene, SleepingSolidsWithListenersAreNotSearched) {
    CountingListener listener;
    sleeper->setListener(&listener);
    step();
    EXPECT_EQ(listener.heard, 0);
    EXPECT_TRUE(contactsOf(*sim, sleeper).empty());
    // Only the listened-to sleeper is skipped; the awake crate's four are still recorded.
    EXPECT_EQ(contactsOf(*sim, crate).size(), 4u);
    EXPECT_TRUE(sleeper->isAsleep());
}

TEST_F(StatisticsScene, ADestroyedSolidLeavesNoContactBehind) {
    step();
    crate->setAsleep(true);
    step();
    ASSERT_EQ(contactsOf(*sim, crate).size(), 4u);
    sim->destroySolid(crate);
    // The crate's contacts are gone at once, before any further step.
    EXPECT_EQ(sim->getContacts().size(), 4u) << "the sleeper's";
    EXPECT_TRUE(contactsOf(*sim, crate).empty());
    step();
    // The bob is awake and the sleeper asleep; the ground and block are static; the sleeper's four
    // are resting; the hinge remains.
    EXPECT_EQ(countsOf(sim->getLastStepStatistics()), (Counts{1, 1, 2, 0, 4, 1, 0}))
        << "the spring went with the crate";
}

TEST_F(StatisticsScene, ASolidMadeStaticKeepsNoRestingContact) {
    step();
    crate->setAsleep(true);
    step();
    ASSERT_EQ(contactsOf(*sim, crate).size(), 4u);
    crate->setStatic(true);
    step();
    // Once both crate and ground are static, its kept contacts are dropped.
    EXPECT_TRUE(contactsOf(*sim, crate).empty()) << "two static solids do not touch";
}

TEST_F(StatisticsScene, BothOffKeepNothingButTheNumberOfSteps) {
    step();
    sim->setStatisticsEnabled(false);
    sim->setContactRecording(false);
    EXPECT_FALSE(sim->isStatisticsEnabled());
    EXPECT_FALSE(sim->isContactRecording());
    // Recorded contacts are cleared as soon as recording is switched off, not at the next step.
    EXPECT_TRUE(sim->getContacts().empty());
    sim->advance(sim->getStepSize() * 3.0f);
    EXPECT_TRUE(sim->getContacts().empty());
    const StepStatistics& s = sim->getAdvanceStatistics();
    EXPECT_EQ(s.steps, 3u);
    // Steps are still counted, but with statistics off every time and count stays zero, on both
    // records.
    EXPECT_EQ(s.totalNanoseconds, 0);
    EXPECT_EQ(countsOf(s), (Counts{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(countsOf(sim->getLastStepStatistics()), (Counts{0, 0, 0, 0, 0, 0, 0}));

    sim->setStatisticsEnabled(true);
    sim->setContactRecording(true);
    step();
    // With recording back on, the sleeper's contacts are found again, so the counts match the
    // scene's first step.
    EXPECT_EQ(countsOf(sim->getLastStepStatistics()), (Counts{2, 1, 2, 4, 4, 1, 1}));
    expectTimesAddUp(sim->getLastStepStatistics());
}

TEST_F(StatisticsScene, ABrokenJointIsNotCountedInItsStep) {
    // Two steps are run before the joint count is read; the hinge set to break at zero thresholds
    // must not be in it.
    hinge->setBreakMode(THRESHOLD_MODE, 0.0f, 0.0f);
    step();
    step();
    EXPECT_EQ(sim->getLastStepStatistics().joints, 0u);
}

TEST(StatisticsDefaultsTest, StatisticsAreOnAndEmptyBeforeTheFirstStep) {
    auto sim = makeQuietSimulator();
    EXPECT_TRUE(sim->isStatisticsEnabled());
    EXPECT_FALSE(sim->isContactRecording());
    EXPECT_TRUE(sim->getContacts().empty());
    EXPECT_EQ(sim->getLastStepStatistics().steps, 0u);
    EXPECT_EQ(sim->getAdvanceStatistics().steps, 0u);
    EXPECT_EQ(sim->getLastStepStatistics().totalNanoseconds, 0);
}

// Contacts are kept only on request, but the statistics count them anyway.
TEST(StatisticsDefaultsTest, ContactsAreCountedButNotKeptUnlessRecorded) {
    auto sim = makeQuietSimulator(Vec3(0.0f, -9.81f, 0.0f));
    Solid* ground = sim->createSolid(true, Matrix44());
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ground->addPlane(plane, defaultMaterial);
    Solid* box = addBoxSolid(*sim, false, at(0.0f, 0.499f, 0.0f), 1.0f);
    sim->advance(sim->getStepSize());
    EXPECT_TRUE(sim->getContacts().empty());
    // Without recording the crate's four contacts are counted but getContacts stays empty.
    EXPECT_EQ(sim->getLastStepStatistics().contacts, 4u);
    box->setAsleep(true);
    sim->advance(sim->getStepSize());
    // Asleep, the box is not tested, and since nothing was recorded there is nothing to carry as
    // resting.
    EXPECT_EQ(sim->getLastStepStatistics().contacts, 0u);
    EXPECT_EQ(sim->getLastStepStatistics().restingContacts, 0u) << "none were kept";
}

TEST(StatisticsDefaultsTest, AReleasedSimulatorForgetsItsContacts) {
    auto sim = makeQuietSimulator(Vec3(0.0f, -9.81f, 0.0f));
    sim->setContactRecording(true);
    Solid* ground = sim->createSolid(true, Matrix44());
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    ground->addPlane(plane, defaultMaterial);
    addBoxSolid(*sim, false, at(0.0f, 0.499f, 0.0f), 1.0f);
    sim->advance(sim->getStepSize());
    ASSERT_EQ(sim->getContacts().size(), 4u);
    // Releasing resources clears the recorded list as well.
    sim->releaseResources();
    EXPECT_TRUE(sim->getContacts().empty());
}

}  // namespace
