// The weather service's answers through the parser of every record kind. A parser never fails on
// malformed content, so the check is what follows: every record it makes survives its archive
// unchanged, and archiving it again gives the same bytes.

#include "tests/Fuzz/FuzzSupport.h"

#include "NBKit/Model/NBAlertParser.h"
#include "NBKit/Model/NBCurrentConditionsParser.h"
#include "NBKit/Model/NBDailyAlarmParser.h"
#include "NBKit/Model/NBDailyForecastParser.h"
#include "NBKit/Model/NBForecastSummaryParser.h"
#include "NBKit/Model/NBHourlyForecastParser.h"
#include "NBKit/Model/NBLocationParser.h"
#include "NBKit/Model/NBPrecipioParser.h"
#include "NBKit/Tiles/NBMapOverlayMetadataParser.h"
#include "Platform/Foundation/KeyedArchive.h"

#include <nlohmann/json.hpp>

namespace {

// Feeds one answer to a parser in both shapes it accepts, an array and a single dictionary,
// because the input may hold either. The records of both go through the same checks. A parser must
// name its record as RecordType, and that type must be archivable and comparable with ==.
template<typename Parser>
void parseAndArchive(const nlohmann::json& answer)
{
    using Record = typename Parser::RecordType;
    Parser parser;
    std::vector<Record> records = parser.parseFromArray(&answer);
    // The result is optional: an input without a usable record adds nothing, and the loop below
    // may then run zero times.
    if (auto record = parser.parseFromDictionary(&answer))
        records.push_back(std::move(*record));
    for (const auto& record : records) {
        plat::Data archived = plat::archivedData(record);
        auto back = plat::unarchiveObject<Record>(archived);
        // This check has to come first, since the next two dereference back.
        veldrin::fuzz::check(back.has_value(), "a parsed record reads back from its archive");
        veldrin::fuzz::check(*back == record, "a parsed record survives its archive unchanged");
        veldrin::fuzz::check(plat::archivedData(*back) == archived, "a record's archive is a fixed point");
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    veldrin::fuzz::home();
    // The last argument turns exceptions off, so text that is not JSON comes back as a discarded
    // value and ends the run before a parser sees it.
    auto answer = nlohmann::json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded())
        return 0;
    // Each parser gets the same whole answer, so it also meets shapes meant for the others.
    parseAndArchive<NBCurrentConditionsParser>(answer);
    parseAndArchive<NBHourlyForecastParser>(answer);
    parseAndArchive<NBDailyForecastParser>(answer);
    parseAndArchive<NBForecastSummaryParser>(answer);
    parseAndArchive<NBAlertParser>(answer);
    parseAndArchive<NBDailyAlarmParser>(answer);
    parseAndArchive<NBLocationParser>(answer);
    parseAndArchive<NBPrecipioParser>(answer);
    parseAndArchive<NBMapOverlayMetadataParser>(answer);
    return 0;
}
