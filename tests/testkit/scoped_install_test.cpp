// The scoped installers put back what a slot held, and a hand-over never leaves an object behind
// nor deletes one twice.
#include "testkit/scoped_install.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Counted {
    explicit Counted(std::vector<int>* deleted, int id) : deleted_(deleted), id_(id) {}
    virtual ~Counted() { deleted_->push_back(id_); }
    std::vector<int>* deleted_;
    int id_;
};

struct Derived final : Counted {
    using Counted::Counted;
};

TEST(ScopedInstallTest, PutsBackThePreviousObject) {
    std::vector<int> deleted;
    Counted before(&deleted, 1);
    Counted* slot = &before;
    {
        Counted mine(&deleted, 2);
        testkit::ScopedInstall<Counted> install(slot, &mine);
        EXPECT_EQ(slot, &mine);
    }
    EXPECT_EQ(slot, &before);
    EXPECT_EQ(deleted, std::vector<int>{2});  // only by its own scope
}

// What the program's shutdown does to a slot it finds set.
void Shutdown(Counted*& slot) {
    delete slot;
    slot = nullptr;
}

TEST(ScopedHandOversTest, TheProgramOrTheScopeDeletesEachObjectOnce) {
    struct Case {
        bool shutdown;
        std::vector<int> deletedInScope;
    };
    for (const Case& c : {Case{true, {3, 2}}, Case{false, {}}}) {
        std::vector<int> deleted;
        Counted before(&deleted, 1);
        Counted* a = &before;
        Counted* b = nullptr;
        {
            testkit::ScopedHandOvers program;
            Counted* given = program.Give(a, std::make_unique<Counted>(&deleted, 2));
            EXPECT_EQ(a, given);
            EXPECT_EQ(program.Give(b, std::make_unique<Derived>(&deleted, 3))->id_, 3);
            if (c.shutdown) {
                Shutdown(b);
                Shutdown(a);
            }
            EXPECT_EQ(deleted, c.deletedInScope);
        }
        // Either way both are gone, once each, and the slots hold what they held before.
        EXPECT_EQ(deleted.size(), 2u) << c.shutdown;
        EXPECT_EQ(a, &before);
        EXPECT_EQ(b, nullptr);
    }
}

// The program remakes an object it was given, as the configuration screen remakes the sound
// manager: the new one is the program's too, and the scope deletes it in its stead.
TEST(ScopedHandOversTest, AnObjectTheProgramMadeInPlaceOfTheGivenOneIsDeletedToo) {
    std::vector<int> deleted;
    Counted before(&deleted, 1);
    Counted* slot = &before;
    {
        testkit::ScopedHandOvers program;
        program.Give(slot, std::make_unique<Counted>(&deleted, 2));
        // Made before the old one goes, so that it cannot take the old one's address.
        Counted* remade = new Derived(&deleted, 3);
        delete slot;
        slot = remade;
        EXPECT_EQ(deleted, std::vector<int>{2});
    }
    EXPECT_EQ(deleted, (std::vector<int>{2, 3}));
    EXPECT_EQ(slot, &before);
}

}  // namespace
