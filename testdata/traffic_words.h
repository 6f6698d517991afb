// The words of a busy node's mailer log (TrafficShape): the names, places, modems and remarks
// its sessions are made of.
#ifndef FRQTALLY_TESTDATA_TRAFFIC_WORDS_H_
#define FRQTALLY_TESTDATA_TRAFFIC_WORDS_H_

#include <string_view>

namespace frq::testdata::traffic {

// First halves of system names: 15 words here and 8 in kSystemWords2 allow 120 pairs. Adding,
// removing or reordering words in a list that is picked from at random changes the log a given
// seed produces.
inline constexpr std::string_view kSystemWords1[] = {
    "Polar",  "Night", "Red",  "Blue", "Old",  "Quiet",   "North", "Digital",
    "Silver", "Amber", "Lost", "Warm", "Iron", "Crystal", "Grey"};
inline constexpr std::string_view kSystemWords2[] = {"Station", "Harbour", "Point",  "Line",
                                                     "Board",   "Tower",   "Bridge", "Garden"};
inline constexpr std::string_view kFirstNames[] = {
    "Ivan",    "Sergey", "Alexey", "Dmitry", "Oleg",  "Andrey", "Pavel",   "Igor",
    "Mikhail", "Yuri",   "Peter",  "John",   "Klaus", "Marek",  "Vladimir"};
inline constexpr std::string_view kLastNames[] = {
    "Petrov", "Ivanov",  "Sidorov", "Smirnov", "Kuznetsov", "Popov", "Sokolov", "Orlov",
    "Volkov", "Morozov", "Novikov", "Fedorov", "Schmidt",   "Nowak", "Lebedev"};
// City and country stand in one string, so a random pick cannot put a city in the wrong country.
inline constexpr std::string_view kCities[] = {
    "Moscow, Russia", "St.Petersburg, Russia", "Novosibirsk, Russia", "Kiev, Ukraine",
    "Minsk, Belarus", "Riga, Latvia",          "Tallinn, Estonia",    "Kharkov, Ukraine",
    "Samara, Russia", "Perm, Russia",          "Berlin, Germany",     "Warsaw, Poland",
    "Tomsk, Russia",  "Odessa, Ukraine",       "Vilnius, Lithuania"};
// Each text starts with a slash, so it can directly follow a speed, as in 28800/ARQ/V34/MNP5.
inline constexpr std::string_view kModulations[] = {"/ARQ/V34/LAPM/V42BIS", "/ARQ/V32/LAPM/V42BIS",
                                                    "/ARQ/VFC/LAPM/V42BIS", "/ARQ/V34/MNP5",
                                                    "/ARQ/HST/V42BIS",      "/ARQ/V32B/LAPM"};
// Transfer derives its cps from the speed it is given: a tenth, less a random part of up to a
// fortieth, so 2400 gives 180 to 240. It then divides the size by that, so a speed below 10 would
// divide by zero.
inline constexpr int kSpeeds[] = {2400,  9600,  14400, 16800, 19200, 21600,
                                  24000, 26400, 28800, 31200, 33600};
// None of these may contain "Requesting ", which the test searches the whole log for when it
// counts wildcards. Their lengths also weigh on the average line length it checks.
inline constexpr std::string_view kIdleTexts[] = {
    "Waiting for a call, next event \"Mail hour\" at 04:00",
    "Rescanning outbound: 3 netmail, 1 file attach, 0 requests",
    "Rescanning outbound, nothing to send to anybody",
    "Modem initialised: ATZ, AT&C1&D2S0=0, answer OK",
    "RING",
    "Event 2 started: mail only, no file requests served",
    "Packing netmail for 2 systems, 3 messages, 4096 bytes",
    "Waiting for a call, outbound holds 2 mail packets"};
inline constexpr std::string_view kFailedDials[] = {"BUSY", "NO CARRIER", "NO DIAL TONE",
                                                    "NO ANSWER"};
// Requests for names that no file area lists: magic names the node does not know, old files.
inline constexpr std::string_view kMissingNames[] = {"FILES",    "NODELIST", "ALLFILES", "NEWFILES",
                                                     "ABOUT",    "WHATSNEW", "LIST.ZIP", "DN.LST",
                                                     "NEWS.TXT", "INFO.TXT"};
// FreqPart appends a number from 1 to 99 and ".ZIP", as in OLDF42.ZIP, and queues no file to send
// for it.
inline constexpr std::string_view kMissingPrefixes[] = {"OLDF", "BETA", "SRCS", "MISC", "ARCH"};
// Transfer writes one of these after the size, where a good transfer has its cps and seconds.
inline constexpr std::string_view kFailures[] = {"aborted", "skipped", "error: carrier lost",
                                                 "aborted by remote", "refused"};

}  // namespace frq::testdata::traffic

#endif  // FRQTALLY_TESTDATA_TRAFFIC_WORDS_H_
