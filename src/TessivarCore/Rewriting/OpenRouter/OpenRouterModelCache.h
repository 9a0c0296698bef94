// The OpenRouter model catalogue of the whole program: what the settings list
// and pick from, and what the OpenRouter provider checks a chosen model
// against. A fetched catalogue counts as fresh for an hour and is kept in the
// user defaults ("openRouterModelsCache"), so that it is there at once after
// a restart. Main thread; at most one fetch runs at a time.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include "Platform/Base/Clock.h"
#include "Platform/Desktop/UserDefaults.h"
#include "TessivarCore/Published.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModel.h"

namespace tessivar {

class OpenRouterModelCache {
public:
    using Fetch = std::function<QCoro::Task<std::vector<OpenRouterModel>>()>;
    using WallTime = platform::Clock::WallTime;

    static constexpr std::string_view cacheKey = "openRouterModelsCache";
    static constexpr std::chrono::duration<double> cacheDuration { 3600.0 };

    // Loads the stored copy at once. Without a fetch, the catalogue comes
    // from the OpenRouter service.
    OpenRouterModelCache(platform::UserDefaults& defaults, Fetch fetch = nullptr,
        std::shared_ptr<const platform::Clock> clock = platform::Clock::system());
    ~OpenRouterModelCache();
    OpenRouterModelCache(const OpenRouterModelCache&) = delete;
    OpenRouterModelCache& operator=(const OpenRouterModelCache&) = delete;

    // The catalogue of the standard user defaults.
    static OpenRouterModelCache& shared();

    Published<std::vector<OpenRouterModel>> models; // in the order the service gave
    Published<std::optional<WallTime>> lastFetched;
    Published<bool> isLoading { false };
    Published<std::optional<std::string>> lastError;

    // Free and paid text models, in catalogue order.
    std::vector<OpenRouterModel> freeModels() const;
    std::vector<OpenRouterModel> paidModels() const;
    // The models of the fixed recommendations that the catalogue has, in the
    // recommendations' order.
    std::vector<OpenRouterModel> recommendedFreeModels() const;
    std::vector<OpenRouterModel> recommendedPaidModels() const;
    // Never fetched, fetched more than an hour ago, or at a time that is
    // unreadable or still to come.
    bool needsRefresh() const;
    std::optional<OpenRouterModel> model(std::string_view id) const;

    QCoro::Task<void> refreshIfNeeded();
    // Fetches and stores the catalogue; returns at once while a fetch runs. A
    // failure keeps the catalogue and sets lastError.
    QCoro::Task<void> refresh();

private:
    std::vector<OpenRouterModel> recommended(std::span<const std::string_view> ids) const;
    void saveToDisk();
    void loadFromDisk();

    platform::UserDefaults& m_defaults;
    Fetch m_fetch;
    std::shared_ptr<const platform::Clock> m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tessivar
