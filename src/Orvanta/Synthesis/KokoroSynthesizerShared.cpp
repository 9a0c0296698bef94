// The synthesiser's process-wide pieces: its logger, its array pool and the
// context bound to each thread.
#include "Orvanta/Synthesis/KokoroModelCache.h"
#include "Orvanta/Synthesis/KokoroSynthesizer.h"
#include "Orvanta/Synthesis/TTSError.h"

namespace orvanta {

const AppLogger& KokoroSynthesizer::logger()
{
    static const AppLogger logger("KokoroSynthesizer");
    return logger;
}

MultiArrayPool& KokoroSynthesizer::multiArrayPool()
{
    static MultiArrayPool pool;
    return pool;
}

KokoroSynthesizer::Context& KokoroSynthesizer::Context::current()
{
    thread_local Context context;
    return context;
}

KokoroSynthesizer::ScopedContext::ScopedContext(Context context)
    : m_previous(Context::current())
{
    // m_previous took its copy in the initialiser list, before this assignment, so nested scopes
    // unwind in reverse: with A bound, opening a scope for B and closing it brings A back.
    Context::current() = context;
}

KokoroSynthesizer::ScopedContext::~ScopedContext()
{
    // current() is thread_local, so this restores the context of whichever thread runs the
    // destructor; a scope must end on the thread that opened it.
    Context::current() = m_previous;
}

KokoroModelCache& KokoroSynthesizer::boundModelCache()
{
    KokoroModelCache* cache = Context::current().modelCache;
    // A cache bound on one thread is not seen by another, so work moved to a new thread must open
    // its own scope before it gets here.
    if (cache == nullptr)
        throw TTSError::processingFailed(
            "KokoroSynthesizer requires a model cache context. Use TtSManager or withModelCache(_:operation:).");
    return *cache;
}

KokoroSynthesizer::Diagnostics KokoroSynthesizer::Diagnostics::updating(
    std::int64_t newAudioSampleBytes, std::int64_t newOutputWavBytes) const
{
    Diagnostics copy = *this;
    copy.audioSampleBytes = newAudioSampleBytes;
    copy.outputWavBytes = newOutputWavBytes;
    return copy;
}

} // namespace orvanta
