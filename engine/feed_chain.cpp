/*
 * Works out which file keys a feed plays and where in them a pass begins. ChainFrom collects the
 * keys; FirstPassStart and SoughtStart run different searches over them and pass the result to
 * StartAt, where no result becomes a default ChainStart, the chain's first record.
 */
#include "engine/feed_chain.h"

#include <algorithm>
#include <limits>

#include "engine/raw_file_name.h"
#include "engine/start_point.h"

namespace sondrel {

std::string FileNameAt(const RawFileIndex& files, std::int32_t key) {
    return std::string(files.NameOf(key));
}

FeedChain ChainFrom(const RawFileIndex& files, std::int32_t startKey) {
    FeedChain chain{std::string(ChainPrefix(FileNameAt(files, startKey))), {startKey}};
    // The limit is tested before the increment, which would overflow at the largest key.
    for (std::int32_t key = startKey; key != std::numeric_limits<std::int32_t>::max();) {
        const auto next = files.find(++key);
        // A gap ends the chain as a different prefix does: with keys 4, 5 and 7, a start at 4
        // gives 4 and 5.
        if (next == files.end() || !next->second.starts_with(chain.category)) break;
        chain.keys.push_back(key);
    }
    return chain;
}

namespace {

ChainStart StartAt(const FeedChain& chain, const std::optional<StartPoint>& point) {
    if (!point) return {};
    // Turns the found key into its place in the chain: for keys 4, 5, 6 a point at key 6 gives
    // link 2.
    const auto link = static_cast<std::size_t>(
        std::find(chain.keys.begin(), chain.keys.end(), point->key) - chain.keys.begin());
    if (point->problem) return ChainStart{link, 0, {}, 0, std::nullopt, true, {}};
    return ChainStart{
        link,  point->offset,     point->time, point->fileSize, RecordedMs(point->time),
        false, point->recordIndex};
}

}  // namespace

ChainStart FirstPassStart(const RawFileIndex& files, const FeedChain& chain,
                          const std::string& dataDirectory, std::optional<std::int64_t> startAtMs,
                          const LogReading& logs) {
    if (!startAtMs) return {};
    return StartAt(chain, FindStartPoint(files, chain.keys, dataDirectory, *startAtMs, logs));
}

ChainStart SoughtStart(const RawFileIndex& files, const FeedChain& chain,
                       const std::string& dataDirectory, std::int64_t recordedMs,
                       const LogReading& logs) {
    return StartAt(chain, FindRecordedPoint(files, chain.keys, dataDirectory, recordedMs, logs));
}

}  // namespace sondrel
