// The optimised form of a graph, saved beside it the first time it is loaded,
// so that later loads skip the runtime's graph optimisation (half of a large
// graph's load). The optimised graph is tied to the runtime that made it and
// to the processor (its layout transformations depend on the vector width), so
// a record beside it names both and the source file it came from; a saved
// copy that no longer matches any of them, or whose files are not whole, is
// made again.
//
// Beside "encoder.onnx": "encoder.optimized.onnx" (the graph),
// "encoder.optimized.onnx.data" (its weights) and "encoder.optimized.json"
// (the record, written last).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class OptimizedGraphFile {
public:
    // What a saved copy was made from.
    struct Origin {
        std::string runtimeVersion;
        std::string processor;
        std::uintmax_t sourceBytes = 0;
        std::int64_t sourceModifiedNanoseconds = 0;

        bool operator==(const Origin&) const = default;
    };

    // A folder beside the source where the runtime writes a new copy; its
    // files carry their final names, as the graph names its weights' file.
    // While it lives no other process stages a copy of the same source; it
    // removes what it still holds when it ends.
    class Staging {
    public:
        Staging(std::filesystem::path folder, std::filesystem::path graph, std::string weightsName, int lock);
        ~Staging();
        Staging(Staging&& other) noexcept;
        Staging(const Staging&) = delete;
        Staging& operator=(const Staging&) = delete;
        Staging& operator=(Staging&&) = delete;

        const std::filesystem::path& folder() const { return m_folder; }
        const std::filesystem::path& graph() const { return m_graph; }
        const std::string& weightsName() const { return m_weightsName; }

    private:
        std::filesystem::path m_folder;
        std::filesystem::path m_graph;
        std::string m_weightsName;
        int m_lock;
    };

    OptimizedGraphFile(std::filesystem::path source, Origin origin);

    // The origin a copy made now, in this process, would have. Nothing when
    // the source cannot be read.
    static std::optional<Origin> currentOrigin(const std::filesystem::path& source, std::string runtimeVersion);
    // The processor as the optimisations see it: its model and its features.
    static std::string processorIdentity();

    std::filesystem::path graph() const;
    std::filesystem::path weights() const;
    std::filesystem::path record() const;

    // True when the record names this origin and both saved files have the
    // sizes it gives.
    bool isCurrent() const;

    // A new, empty staging folder, once no other process is staging a copy
    // of the same source (it may have made a current one meanwhile) and any
    // folder of a process that ended while writing is removed. Nothing when
    // the folder of the source cannot be written.
    std::optional<Staging> stage() const;
    // Moves the staged files into place and writes the record, last. False
    // when that failed, and then no copy is left.
    bool commit(const Staging& staging) const;
    // Removes the saved copy and its record; never throws.
    void remove() const noexcept;

private:
    std::filesystem::path beside(std::string_view suffix) const;

    std::filesystem::path m_source;
    Origin m_origin;
};

} // namespace platform
