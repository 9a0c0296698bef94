// The Personas tab over the real application state, login manager, model
// catalogue and keychain service, on fakes beneath them: defaults in memory
// (kept across a restart of the state), a keyring in memory, the loopback
// OpenRouter service with a test browser, and an on-device model whose
// readiness the test sets.
#pragma once

#include "Support/EventLoop.h"
#include "Support/FakeKeychain.h"
#include "Support/FakeLoginItem.h"
#include "Support/FakeUserDefaults.h"
#include "Support/LoopbackChatServer.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TestBrowser.h"
#include "TessivarCore/Rewriting/Keychain/KeychainService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterEndpoint.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterModelCache.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterNetworkService.h"
#include "TessivarCore/Rewriting/OpenRouter/OpenRouterOAuthManager.h"
#include "TessivarCore/State/AppState.h"
#include "TessivarUI/Personas/PersonasTab.h"

#include <QApplication>
#include <QCoroTask>

#include <memory>

namespace testing_support {

// Several members hold references or pointers to earlier ones, and lambdas capture this, so a
// fixture must stay where it was built.
struct PersonasFixture {
    PersonasFixture()
    {
        // The endpoint variable points at the loopback service before the manager is made, so that
        // the login goes there rather than to the public service.
        environment.set(tessivar::OpenRouterEndpoint::environmentVariable, service.origin());
        oauth = makeManager();
    }

    // Each call gives a separate manager over the same keychain and browser, so a second one can
    // stand for a later run of the program. It must not outlive the fixture, whose members it
    // points to.
    std::unique_ptr<tessivar::OpenRouterOAuthManager> makeManager()
    {
        tessivar::OpenRouterOAuthManager::Dependencies dependencies;
        dependencies.keychain = &keychain;
        dependencies.network = std::make_shared<tessivar::OpenRouterNetworkService>();
        dependencies.openBrowser = [this](const std::string& url) { return browser.open(url); };
        // Fixed bytes instead of random ones make whatever the manager derives from them the same
        // in each run.
        dependencies.randomBytes = [](std::size_t count) { return std::optional(std::string(count, '\x5a')); };
        dependencies.callbackPort = 0;
        return std::make_unique<tessivar::OpenRouterOAuthManager>(std::move(dependencies));
    }

    // Uses the manager that oauth holds at the time of the call, so oauth must not be null. The
    // identifiers run "PERSONA-1", "PERSONA-2" and so on, and keep counting after restart()
    // because the counter belongs to the fixture.
    tessivar::PersonasTab::Services services()
    {
        return { *oauth, catalogue,
            [this]() -> QCoro::Task<bool> {
                ++onDeviceChecks;
                co_return onDeviceReady;
            },
            [this](const std::string& url) { openedURLs.push_back(url); }, [this] { ++settingsOpened; },
            [this] { return "PERSONA-" + std::to_string(++madeIds); } };
    }

    // Shows the tab and waits until its appearance routine has run.
    tessivar::PersonasTab& open(tessivar::PersonasTab::Places places = {})
    {
        // Read before the tab exists, so that a check started while it is being built or shown is
        // also noticed.
        const int checksBefore = onDeviceChecks;
        tab = std::make_unique<tessivar::PersonasTab>(*appState, services(), std::move(places));
        tab->resize(620, 580);
        tab->show();
        QApplication::setActiveWindow(tab.get());
        // The readiness check is the visible sign that the appearance routine has got that far;
        // the settle() after it lets the work that follows the check finish.
        settleUntil([&] { return onDeviceChecks > checksBefore; });
        settle();
        return *tab;
    }

    // The program again: a new state over the same stored settings.
    tessivar::PersonasTab& restart()
    {
        // The tab was built on *appState, so it has to go before that state is replaced. The
        // manager, keychain and catalogue carry over unchanged.
        tab.reset();
        appState = std::make_unique<tessivar::AppState>(defaults, loginItem);
        return open();
    }

    // Reads the fake keyring directly instead of going through KeychainService, so a test sees
    // what was really stored.
    std::optional<std::string> storedKey() const
    {
        const auto items = platformKeychain->items();
        const auto found = items.find({ "com.tessivar.Tessivar", "api-key-openrouter" });
        return found == items.end() ? std::nullopt : std::optional(found->second);
    }

    // Declaration order matters: defaults and loginItem come before the state built on them, and
    // tab comes last so that it is destroyed first.
    FakeUserDefaults defaults;
    FakeLoginItem loginItem;
    std::unique_ptr<tessivar::AppState> appState = std::make_unique<tessivar::AppState>(defaults, loginItem);
    LoopbackChatServer service;
    ScopedEnvironment environment;
    TestBrowser browser;
    std::shared_ptr<FakeKeychain> platformKeychain = std::make_shared<FakeKeychain>();
    tessivar::KeychainService keychain { platformKeychain };
    std::unique_ptr<tessivar::OpenRouterOAuthManager> oauth;
    int fetches = 0;
    tessivar::OpenRouterModelCache catalogue { defaults,
        [this]() -> QCoro::Task<std::vector<tessivar::OpenRouterModel>> {
            // Counts the fetches and gives an empty list, so the catalogue gets no models from
            // here.
            ++fetches;
            co_return std::vector<tessivar::OpenRouterModel> {};
        } };
    bool onDeviceReady = true;
    int onDeviceChecks = 0;
    int settingsOpened = 0;
    int madeIds = 0;
    std::vector<std::string> openedURLs;
    std::unique_ptr<tessivar::PersonasTab> tab;
};

} // namespace testing_support
