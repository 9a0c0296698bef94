// Kills a process in the middle of a save, for tests of what a kill at any
// moment leaves on the disk. The saves run in a child forked from the test,
// save(0), save(1), ... until SIGKILL ends it. Before each save the child
// reports its number through a pipe, and the test kills it at a moment of
// the save it names, never after a chosen time:
//   atStart       as soon as the save has begun;
//   whileStaging  once a staging file ("name.tmp-...") is in the folder;
//   onceStaged    once a staging file holds all the bytes of the save.
// When the save ends before the moment is seen, the kill comes as the next
// save begins. Only the forking thread lives on in the child, so a save must
// not wait for work of another thread of the test; a child that a lock held
// at the fork leaves stuck is ended by a watchdog of its own and started again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace testing_support {

class SaveKiller {
public:
    enum class Moment { atStart, whileStaging, onceStaged };

    // folder is where the saves stage their files; stagedSize the bytes of
    // one whole staging file.
    SaveKiller(std::filesystem::path folder, std::uintmax_t stagedSize);

    // Starts a child that runs save(first), save(first + 1), ..., kills it at
    // the moment of save(first) and reaps it. False when the child ended
    // before that save began.
    bool killDuring(int first, Moment moment, const std::function<void(int number)>& save) const;

    // The staging files in folder.
    static std::vector<std::filesystem::path> stagingFiles(const std::filesystem::path& folder);

private:
    enum class Kill { done, notBegun, stuck };

    Kill killOnce(int first, Moment moment, const std::function<void(int number)>& save) const;
    bool isSeen(Moment moment) const;
    bool anyWholeStaging() const;

    std::filesystem::path m_folder;
    std::uintmax_t m_stagedSize;
};

} // namespace testing_support
