// Writes game chat logs for the end-to-end benchmark, seeded and repeatable
// byte for byte: a sparse everyday mix, a dense walk inside one drawing, and a
// tour over many zones; it also lays out the maps folder the tour appends to.
// Built on its own by bench/run.sh; standard library only.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using std::string_view;

// Turns a seed and a size into log text, or lays out a folder of small zone files. For a log, main
// opens the target and hands an Output to one of the Write functions, which drives a single
// Writer. The Writer owns the random numbers, the clock and the walk, and formats each line into
// the Output's buffer. All draws come from that one generator, so adding, dropping or reordering a
// draw changes the rest of the log for a given seed. The maps mode goes round this path and shares
// only ZoneName with the zones log, which keeps their names in step.
const char* const kUsage =
    "usage: generate_log [--seed N] [-o FILE] sparse BYTES\n"
    "       generate_log [--seed N] [-o FILE] dense LINES\n"
    "       generate_log [--seed N] [-o FILE] [--no-zone-lines] zones COMMITS FILES\n"
    "       generate_log maps FILES DIR\n"
    "Sizes take an optional K, M or G suffix (powers of 1024).\n"
    "sparse: the everyday mix until BYTES are written (about 2% location lines).\n"
    "dense:  LINES location lines inside one BEGIN OUTLINE drawing in one zone.\n"
    "zones:  COMMITS zone changes, each leaving records pending, over the FILES\n"
    "        zone names of a maps folder; --no-zone-lines writes the same log with\n"
    "        every zone line replaced by a combat line (the baseline).\n"
    "maps:   creates DIR holding the FILES zone files that the zones log visits.\n";

// std::exit does not unwind the stack, so an Output alive in main is not destroyed and whatever
// its buffer still holds is not written.
[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "generate_log: %s\n", message.c_str());
  std::exit(2);
}

// splitmix64: small, fast and good enough to make text look varied.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The state itself only steps by a constant, wrapping as unsigned numbers do; the shifts and
    // multiplications work on a copy, so the sequence depends on nothing but the seed and the
    // number of draws so far.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  std::uint32_t Below(std::uint32_t n) {
    // Scales the upper 32 bits of a draw by n instead of taking a remainder: an upper half of
    // 0x80000000 with n = 4 gives 2. The product of two 32-bit values fits in 64 bits. One draw is
    // used up whatever n is.
    return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
  }
  // A number in [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    // The span high - low + 1 has to fit in 32 bits. Between(-18000, 17999) has a span of 36000,
    // so Below gives 0 to 35999 and both ends can come up.
    return low + static_cast<std::int64_t>(Below(static_cast<std::uint32_t>(high - low + 1)));
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    // The table's size comes from its type, so a new entry needs no other change, but it does
    // shift what a given seed picks.
    return items[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// Buffered output: lines are assembled straight into a large buffer that is
// written out in big blocks.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file), buffer_(kSize) {}
  ~Output() { Flush(); }

  // Called before each line: makes room for one line of any length we write.
  void Reserve() {
    // Put does not check for room, so this test is what keeps the buffer within bounds. After it
    // at least 4096 bytes are free, and a whole line, prefix and line end included, must fit in
    // them.
    if (used_ + kLineRoom > buffer_.size()) Flush();
  }
  void Put(string_view text) {
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) { buffer_[used_++] = c; }
  void PutUnsigned(std::uint64_t value) {
    // The largest 64-bit value has 20 digits. They come out last digit first and are put in
    // reverse; the do loop makes sure that 0 still yields one digit.
    char digits[20];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) Put(digits[--n]);
  }
  // Takes 0 to 99 only; a larger value would give a first character that is not a digit.
  void PutTwoDigits(unsigned value) {
    Put(static_cast<char>('0' + value / 10));
    Put(static_cast<char>('0' + value % 10));
  }
  void EndLine() {
    Put("\r\n");
    ++lines_;
  }
  // Counts what is still in the buffer too, so WriteSparse sees the log's real size after each
  // line and not just after each flush.
  std::uint64_t Bytes() const { return written_ + used_; }
  std::uint64_t Lines() const { return lines_; }
  void Flush() {
    // An empty buffer makes no call, so the destructor can flush again at no cost. A short write
    // ends the program, so the counters below move only after the whole block was taken.
    if (used_ != 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
      Die(std::string("write failed: ") + std::strerror(errno));
    }
    written_ += used_;
    used_ = 0;
  }

 private:
  static constexpr std::size_t kSize = 8u << 20;
  static constexpr std::size_t kLineRoom = 4096;
  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t lines_ = 0;
};

// The log's line prefix, "(1354411987)[Sun Dec  2 12:33:07 2012] ", kept
// formatted and rebuilt only when the clock moves. The bracketed local time
// is taken as UTC; the day of the month is blank-padded as the game writes it.
class Clock {
 public:
  explicit Clock(std::int64_t start) : now_(start) { Format(); }
  void Advance(std::int64_t seconds) {
    if (seconds == 0) return;
    now_ += seconds;
    Format();
  }
  // The view points into prefix_, which the next Advance that moves the clock rewrites in place;
  // BeginLine copies it out at once.
  string_view Prefix() const { return string_view(prefix_, length_); }

 private:
  void Format() {
    // The week starts at Thursday because day 0, 1 January 1970, was one. Day 15676 leaves 3 when
    // divided by 7, which is "Sun".
    static const string_view kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::int64_t days = now_ / 86400;
    const std::int64_t second_of_day = now_ % 86400;
    // Civil date from a day count (days since 1970-01-01).
    const std::int64_t z = days + 719468;
    // Years are counted here from 1 March, in eras of 400 years or 146097 days, so that a leap day
    // comes last in its year. For 1354411987 days is 15676 and z is 735144, giving era 5, doe
    // 4659, yoe 12, doy 276 and mp 9, which is 2 December 2012; the 5587 seconds left over print
    // as 01:33:07.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // From March on, month lengths repeat in groups of five that add up to 153 days, which lets
    // one division find the month. mp is 0 for March and 11 for February.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const unsigned day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February still belong to the March-based year before, hence the extra one.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char* p = prefix_;
    const auto put = [&p](string_view text) {
      std::memcpy(p, text.data(), text.size());
      p += text.size();
    };
    // Digits and then padding are collected from the right and copied out reversed, so 7 at width
    // 2 gives "07" with a zero pad and " 7" with a blank one. The width is a minimum: longer
    // numbers are not cut.
    const auto put_number = [&p](std::uint64_t value, int width, char pad) {
      char digits[20];
      int n = 0;
      do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
      } while (value != 0);
      while (n < width) digits[n++] = pad;
      while (n > 0) *p++ = digits[--n];
    };
    *p++ = '(';
    put_number(static_cast<std::uint64_t>(now_), 1, '0');
    put(")[");
    put(kDays[days % 7]);
    *p++ = ' ';
    put(kMonths[month - 1]);
    *p++ = ' ';
    put_number(day, 2, ' ');
    *p++ = ' ';
    put_number(static_cast<std::uint64_t>(second_of_day / 3600), 2, '0');
    *p++ = ':';
    put_number(static_cast<std::uint64_t>(second_of_day / 60 % 60), 2, '0');
    *p++ = ':';
    put_number(static_cast<std::uint64_t>(second_of_day % 60), 2, '0');
    *p++ = ' ';
    put_number(static_cast<std::uint64_t>(year), 1, '0');
    put("] ");
    length_ = static_cast<std::size_t>(p - prefix_);
  }

  std::int64_t now_;
  // Format writes here without a bounds check. With a ten-digit time and a four-digit year the
  // prefix takes 39 bytes.
  char prefix_[64];
  std::size_t length_ = 0;
};

// Vocabulary of the everyday lines.
const string_view kMobs[] = {
    "a gnoll",          "a gnoll scout",     "a Darkpaw brute",   "a giant rat",
    "a wolf",           "a timber wolf",     "an orc centurion",  "a skeletal warrior",
    "a bog sludge",     "a sabertooth mauler", "a froglok tad",   "an undead knight",
    "a fire beetle",    "a Bloodskull bandit", "a klicnik worker", "a treant",
    "a decaying corpse", "Grimfang the Elder", "a coldwind wisp", "a shadowed man"};
const string_view kDamage[] = {"crushing", "slashing", "piercing", "heat",   "cold",
                               "magic",    "disease",  "poison",   "mental", "divine"};
const string_view kVerbs[] = {"crush", "slash", "pierce", "hit", "bash", "kick"};
const string_view kDefences[] = {"dodge", "parry", "riposte", "block"};
const string_view kSpells[] = {"Fire Bolt",    "Ice Comet",      "Smite",         "Divine Strike",
                               "Arcane Bolt",  "Shadow Blast",   "Rain of Ash",   "Cleave Flesh",
                               "Thorn Volley", "Noxious Breath", "Sinister Strike"};
const string_view kPlayers[] = {"Arwen",  "Bramble", "Corvin", "Dalia",  "Eldrin", "Fenwick",
                                "Gorath", "Hesper",  "Ilsa",   "Jorund", "Kestra", "Lorcan"};
const string_view kChat[] = {"inc",
                             "LFG",
                             "need a healer for the dungeon",
                             "brb, dog wants out",
                             "wts Rusty Dagger, 5 silver",
                             "anyone have a spare rez?",
                             "pull the next group when ready",
                             "oom, give me a sec",
                             "heading back to town",
                             "lol",
                             "grats!",
                             "who is tanking tonight?",
                             "stay out of the fire please",
                             "thanks for the group, good night all"};
const string_view kItems[] = {"a Rusty Dagger",    "a Cracked Shield",   "3 copper pieces",
                              "a Wolf Pelt",       "a Gnoll Tooth",      "a Scroll of Warding",
                              "a Bundle of Roots", "a Tarnished Ring"};
const string_view kContinuations[] = {
    "  Raid tonight at 8, be on time and bring potions.",
    "  Guild hall is open to all members; see the board for tasks.",
    "  Please keep the guild channel friendly."};
// Zones of the everyday mix: half with short names, half with long ones.
const string_view kSparseZones[] = {"Qeynos",         "Freeport",          "Dunmoor",
                                    "Harrow",         "Mirewood",          "Qeynos Harbor",
                                    "Forest Ruins 4", "Greyvale: The Hollow",
                                    "Stormwind' Guild Hall", "Coldwater Caverns"};
const string_view kPlaceLabels[] = {"Gate", "Bank", "Merchant", "Bridge", "Zone to the docks",
                                    "Zone to Forest Ruins", "Camp fire", "Spire"};
// Each of these is longer than 8 characters, which WriteMaps relies on to tell long names from
// short ones.
const string_view kLongZoneBases[] = {"Forest Ruins", "Qeynos Harbor", "Coldwater Caverns",
                                      "Ashen Steppes", "Mirewood Hollow"};

// A position in hundredths, walking around a zone.
struct Walk {
  std::int64_t first = 0, second = 0, third = 0;

  void Place(Random& random) {
    // These are hundredths, so the walk starts within 3,000.00 of the origin on the first and
    // third axes and between -50.00 and 400.00 on the second.
    first = random.Between(-300000, 300000);
    second = random.Between(-5000, 40000);
    third = random.Between(-300000, 300000);
  }
  void Step(Random& random, std::int64_t stride) {
    // The limits are twice as wide as the range Place draws from, so a fresh position is always
    // inside them. Clamping holds the walk at the edge and still uses one draw per axis, whether
    // or not the limit is met.
    first = std::clamp<std::int64_t>(first + random.Between(-stride, stride), -600000, 600000);
    // The second axis moves an eighth as far: a stride of 1500 allows -187 to 187, since integer
    // division cuts towards zero on both sides.
    second = std::clamp<std::int64_t>(second + random.Between(-stride / 8, stride / 8), -30000,
                                      100000);
    third = std::clamp<std::int64_t>(third + random.Between(-stride, stride), -600000, 600000);
  }
};

class Writer {
 public:
  // The first draw sets the start time, somewhere in the 1825 days from 1 January 2009 UTC, and
  // the next three place the walk. Logs of different kinds with the same seed therefore start at
  // the same time and position.
  Writer(Output& out, std::uint64_t seed)
      : out_(out), random_(seed), clock_(1230768000 + static_cast<std::int64_t>(
                                                          random_.Below(5u * 365 * 86400))) {
    walk_.Place(random_);
  }

  Random& random() { return random_; }
  Walk& walk() { return walk_; }
  Clock& clock() { return clock_; }

  void BeginLine() {
    // Room has to be made before the prefix goes in, because nothing later in the line checks for
    // it.
    out_.Reserve();
    out_.Put(clock_.Prefix());
  }

  // Hundredths as the game writes them: "-1,234.56".
  void PutHundredths(std::int64_t value) {
    // The sign is taken off first, so that division and remainder work on a positive number and
    // small negatives keep their sign: -5 becomes "-0.05", where -5 / 100 alone would be 0.
    if (value < 0) {
      out_.Put('-');
      value = -value;
    }
    PutGrouped(static_cast<std::uint64_t>(value / 100));
    out_.Put('.');
    out_.PutTwoDigits(static_cast<unsigned>(value % 100));
  }

  void Location() {
    BeginLine();
    out_.Put("Your location is ");
    PutHundredths(walk_.first);
    out_.Put(", ");
    PutHundredths(walk_.second);
    out_.Put(", ");
    PutHundredths(walk_.third);
    out_.Put(".  Your orientation is ");
    PutHundredths(random_.Between(-18000, 17999));
    out_.Put(", your pitch is ");
    // Seven reports in eight have a pitch of 0.00. The value is drawn only in the eighth case, so
    // a location line uses two draws or three.
    PutHundredths(random_.Below(8) == 0 ? random_.Between(-4500, 4500) : 0);
    out_.Put(", and your roll is 0.00");
    out_.EndLine();
  }

  // Draws nothing, just as Line does not; WriteZones needs this to swap one for the other without
  // disturbing the rest of the log.
  void Zone(string_view name) {
    BeginLine();
    out_.Put("You have entered ");
    out_.Put(name);
    out_.Put('.');
    out_.EndLine();
  }

  // A line of fixed text; draws nothing from the random numbers, so that a log
  // with such lines in place of others stays the same everywhere else.
  void Line(string_view text) {
    BeginLine();
    out_.Put(text);
    out_.EndLine();
  }

  // A sentence said by the player, in the current say form.
  void Say(string_view text) {
    BeginLine();
    out_.Put("You say, \"");
    out_.Put(text);
    out_.Put('"');
    out_.EndLine();
  }

  void Begin() {
    // Two in five drawings are plain outlines, one in five is a plain path, and the remaining two
    // in five name a colour.
    switch (random_.Below(5)) {
      case 0:
      case 1:
        Say("BEGIN OUTLINE");
        break;
      case 2:
        Say("BEGIN PATH");
        break;
      default: {
        BeginLine();
        out_.Put(random_.Below(2) == 0 ? "You say, \"BEGIN OUTLINE COLOR "
                                       : "You say, \"BEGIN PATH COLOR ");
        // The three colour parts are drawn in separate statements, which fixes their order; as
        // arguments of one call they could be evaluated in any order and the log could differ
        // between compilers.
        out_.PutUnsigned(random_.Below(256));
        out_.Put(' ');
        out_.PutUnsigned(random_.Below(256));
        out_.Put(' ');
        out_.PutUnsigned(random_.Below(256));
        out_.Put('"');
        out_.EndLine();
      }
    }
  }

  void Place() {
    BeginLine();
    out_.Put("You say, \"PLACE ");
    out_.Put(random_.Pick(kPlaceLabels));
    out_.Put('"');
    out_.EndLine();
  }

  // One combat or chat line; about half of them begin with "You".
  void Everyday() {
    BeginLine();
    const std::uint32_t roll = random_.Below(100);
    if (roll < 20) {
      out_.Put("You hit ");
      out_.Put(random_.Pick(kMobs));
      out_.Put(" for ");
      out_.PutUnsigned(1 + random_.Below(400));
      out_.Put(" points of ");
      out_.Put(random_.Pick(kDamage));
      out_.Put(" damage.");
    } else if (roll < 23) {
      out_.Put("YOU hit ");
      out_.Put(random_.Pick(kMobs));
      out_.Put(" for a critical of ");
      out_.PutUnsigned(100 + random_.Below(1500));
      out_.Put(' ');
      out_.Put(random_.Pick(kDamage));
      out_.Put(" damage.");
    } else if (roll < 27) {
      out_.Put("You try to ");
      out_.Put(random_.Pick(kVerbs));
      out_.Put(' ');
      out_.Put(random_.Pick(kMobs));
      out_.Put(", but miss.");
    } else if (roll < 29) {
      out_.Put("You have slain ");
      out_.Put(random_.Pick(kMobs));
      out_.Put('.');
    } else if (roll < 41) {
      PutCapitalised(random_.Pick(kMobs));
      out_.Put(" hits YOU for ");
      out_.PutUnsigned(1 + random_.Below(300));
      out_.Put(" points of ");
      out_.Put(random_.Pick(kDamage));
      out_.Put(" damage.");
    } else if (roll < 46) {
      PutCapitalised(random_.Pick(kMobs));
      out_.Put(" tries to ");
      out_.Put(random_.Pick(kVerbs));
      out_.Put(" YOU, but YOU ");
      out_.Put(random_.Pick(kDefences));
      out_.Put('!');
    } else if (roll < 55) {
      out_.Put("Your ");
      out_.Put(random_.Pick(kSpells));
      out_.Put(random_.Below(5) == 0 ? " critically hits " : " hits ");
      out_.Put(random_.Pick(kMobs));
      out_.Put(" for ");
      out_.PutUnsigned(20 + random_.Below(900));
      out_.Put(' ');
      out_.Put(random_.Pick(kDamage));
      out_.Put(" damage.");
    } else if (roll < 63) {
      out_.Put(random_.Pick(kPlayers));
      out_.Put("'s ");
      out_.Put(random_.Pick(kSpells));
      out_.Put(" hits ");
      out_.Put(random_.Pick(kMobs));
      out_.Put(" for ");
      out_.PutUnsigned(20 + random_.Below(900));
      out_.Put(' ');
      out_.Put(random_.Pick(kDamage));
      out_.Put(" damage.");
    } else if (roll < 72) {
      out_.Put(random_.Pick(kPlayers));
      out_.Put(" hits ");
      out_.Put(random_.Pick(kMobs));
      out_.Put(" for ");
      out_.PutUnsigned(1 + random_.Below(400));
      out_.Put(" points of ");
      out_.Put(random_.Pick(kDamage));
      out_.Put(" damage.");
    } else if (roll < 76) {
      out_.Put("You say to the group, \"");
      out_.Put(random_.Pick(kChat));
      out_.Put('"');
    } else if (roll < 78) {
      out_.Put("You tell ");
      out_.Put(random_.Pick(kPlayers));
      out_.Put(", \"");
      out_.Put(random_.Pick(kChat));
      out_.Put('"');
    } else if (roll < 79) {
      out_.Put("You say, \"");
      out_.Put(random_.Pick(kChat));
      out_.Put('"');
    } else if (roll < 90) {
      static const string_view kChannels[] = {" tells you, \"", " says to the group, \"",
                                              " tells the guild, \"", " says to the raid party, \""};
      // Drawn once and kept, because the name appears twice in the link and both must agree.
      const string_view player = random_.Pick(kPlayers);
      // The doubled backslashes put real backslash characters in the log: \aPC -1 Arwen:Arwen\/a
      // tells you, "inc"
      out_.Put("\\aPC -1 ");
      out_.Put(player);
      out_.Put(':');
      out_.Put(player);
      out_.Put("\\/a");
      out_.Put(random_.Pick(kChannels));
      out_.Put(random_.Pick(kChat));
      out_.Put('"');
    } else if (roll < 92) {
      out_.Put(random_.Pick(kPlayers));
      out_.Put(" shouts, \"");
      out_.Put(random_.Pick(kChat));
      out_.Put('"');
    } else if (roll < 96) {
      out_.Put("You loot ");
      out_.Put(random_.Pick(kItems));
      out_.Put(" from the corpse of ");
      out_.Put(random_.Pick(kMobs));
      out_.Put('.');
    } else if (roll < 98) {
      out_.Put("Your target is too far away.");
    } else {
      out_.Put("You gain experience!");
    }
    out_.EndLine();
  }

  // A continuation of a long message: no prefix at all.
  void Continuation() {
    // With no BeginLine here, the room for the line has to be asked for directly.
    out_.Reserve();
    out_.Put(random_.Pick(kContinuations));
    out_.EndLine();
  }

  // Most lines share their second with the line before (combat bursts).
  void Tick() {
    // Three calls in four leave the clock alone and the fourth moves it 1 to 4 seconds. Call it
    // before the line is begun, since the prefix is copied at that point.
    if (random_.Below(4) == 0) clock_.Advance(1 + random_.Below(4));
  }

 private:
  void PutGrouped(std::uint64_t whole) {
    // The recursion writes the higher groups first: 1234567 goes down to 1, then adds ",234" and
    // ",567" on the way back. Lower groups are always three digits, so 1004 becomes "1,004" and
    // not "1,4".
    if (whole >= 1000) {
      PutGrouped(whole / 1000);
      out_.Put(',');
      const unsigned rest = static_cast<unsigned>(whole % 1000);
      out_.Put(static_cast<char>('0' + rest / 100));
      out_.PutTwoDigits(rest % 100);
    } else {
      out_.PutUnsigned(whole);
    }
  }
  void PutCapitalised(string_view text) {
    // Changes ASCII small letters only, so "a gnoll" becomes "A gnoll" and "Grimfang the Elder"
    // stays as it is. The text must not be empty.
    out_.Put(static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 32 : text[0]));
    out_.Put(text.substr(1));
  }

  Output& out_;
  // Must stay declared before clock_: members are initialised in this order, and the clock's start
  // time is drawn from random_.
  Random random_;
  Clock clock_;
  Walk walk_;
};

// The everyday mix: per line, about 2% location reports, 0.02% zone lines,
// 0.05% drawing sentences, 0.1% continuation lines, the rest combat and chat.
void WriteSparse(Output& out, std::uint64_t seed, std::uint64_t bytes) {
  Writer writer(out, seed);
  Random& random = writer.random();
  bool drawing = false;
  // The size is tested between lines, so the last line is always whole and the log may run past
  // BYTES by part of it. A size of 0 writes nothing.
  while (out.Bytes() < bytes) {
    writer.Tick();
    // Counted in millionths to reach the rare lines: the 200 values from 20000 to 20199 are the
    // 0.02% of zone lines.
    const std::uint32_t roll = random.Below(1000000);
    if (roll < 20000) {
      writer.walk().Step(random, 3000);
      writer.Location();
    } else if (roll < 20200) {
      writer.Zone(random.Pick(kSparseZones));
      writer.walk().Place(random);
      // A zone line ends the drawing as far as this loop is concerned, so the next drawing
      // sentence is a BEGIN again.
      drawing = false;
    } else if (roll < 20700) {
      // PLACE and END are said only while a drawing is open. Of the sentences inside one, three in
      // five are PLACE, so a drawing can stay open over many lines.
      if (!drawing) {
        writer.Begin();
        drawing = true;
      } else if (random.Below(5) < 3) {
        writer.Place();
      } else {
        writer.Say(random.Below(3) == 0 ? "END PATH" : "END OUTLINE");
        drawing = false;
      }
    } else if (roll < 21700) {
      writer.Continuation();
    } else {
      writer.Everyday();
    }
  }
}

// One zone, one drawing, LINES location reports in a row.
void WriteDense(Output& out, std::uint64_t seed, std::uint64_t lines) {
  Writer writer(out, seed);
  writer.Zone("Qeynos Harbor");
  writer.Say("BEGIN OUTLINE");
  for (std::uint64_t i = 0; i < lines; ++i) {
    // Moves the clock by 1 or 2 seconds every time instead of calling Tick, so no two location
    // lines share a second.
    writer.clock().Advance(1 + writer.random().Below(2));
    writer.walk().Step(writer.random(), 1500);
    writer.Location();
  }
  writer.Say("END OUTLINE");
}

// Zone names of a maps folder of the given size: even numbers short
// ("Zone0042"), odd numbers long ("Forest Ruins 43").
std::string ZoneName(std::uint32_t index) {
  char text[64];
  if (index % 2 == 0) {
    std::snprintf(text, sizeof text, "Zone%04u", index);
  } else {
    // Halving the odd number steps through the bases in turn: 43 / 2 is 21, and 21 % 5 is 1, which
    // gives "Qeynos Harbor 43". The number at the end keeps names apart when a base comes round
    // again.
    const string_view base = kLongZoneBases[(index / 2) % std::size(kLongZoneBases)];
    // A string_view need not end in a null byte, so its length is passed as the precision.
    std::snprintf(text, sizeof text, "%.*s %u", static_cast<int>(base.size()), base.data(), index);
  }
  return text;
}

// COMMITS visits, each to a zone other than the one before, each with a short
// drawing so that records are pending when the next zone line comes; the end
// of the log commits the last visit.
void WriteZones(Output& out, std::uint64_t seed, std::uint64_t commits, std::uint32_t files,
                bool zoneLines) {
  std::vector<std::string> names;
  names.reserve(files);
  for (std::uint32_t i = 0; i < files; ++i) names.push_back(ZoneName(i));
  Writer writer(out, seed);
  Random& random = writer.random();
  // One past the last index, so it equals no drawn zone and the first visit is left as drawn.
  std::uint32_t zone = files;
  for (std::uint64_t visit = 0; visit < commits; ++visit) {
    std::uint32_t next = random.Below(files);
    // Steps to the following zone, wrapping at the end: with 3 files, drawing 2 while in zone 2
    // gives 0. It needs at least 2 files, because with one the step would lead back to the same
    // zone.
    if (next == zone) next = (next + 1) % files;
    zone = next;
    writer.Tick();
    // Both branches write one line at the same clock time and draw nothing, so the two logs have
    // equal line counts and differ only in these lines.
    if (zoneLines) {
      writer.Zone(names[zone]);
    } else {
      writer.Line("You have slain a gnoll.");
    }
    writer.walk().Place(random);
    for (int i = 0; i < 3; ++i) {
      writer.Tick();
      writer.Everyday();
    }
    writer.Begin();
    for (int i = 0; i < 3; ++i) {
      writer.clock().Advance(1);
      writer.walk().Step(random, 2000);
      writer.Location();
    }
    writer.Say("END OUTLINE");
    // These lines stand between the end of the drawing and the next zone line, so the two are
    // never adjacent.
    for (int i = 0; i < 2; ++i) {
      writer.Tick();
      writer.Everyday();
    }
  }
}

// The maps folder: one zone file per name, each already holding a few records,
// short names under the upper-case name the tool gives them.
void WriteMaps(std::uint32_t files, const std::string& folder) {
  // The overload with an error code reports failure without throwing. A folder that exists already
  // is no error.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) Die("cannot create " + folder + ": " + error.message());
  for (std::uint32_t i = 0; i < files; ++i) {
    std::string name = ZoneName(i);
    // Even numbers give exactly 8 characters, as in "Zone0042", which becomes "ZONE0042.TXT";
    // "Forest Ruins 1" has 14 and keeps its case.
    if (name.size() <= 8) {
      std::transform(name.begin(), name.end(), name.begin(),
                     [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
      name += ".TXT";
    } else {
      name += ".txt";
    }
    // Binary mode keeps the CR LF pairs below as written on any platform, and truncation puts a
    // file left from an earlier run back to its two records.
    std::ofstream file(std::filesystem::path(folder) / name, std::ios::binary | std::ios::trunc);
    file << "L  10,  20,  30,  40,  50,  60,  0,  0,  0\r\n"
            "L  40,  50,  60,  70,  80,  90,  0,  0,  0\r\n";
    if (!file) Die("cannot write " + name + " in " + folder);
  }
}

std::uint64_t ParseSize(const char* text) {
  char* end = nullptr;
  // strtoull sets errno when a number is out of range but does not clear it on success, so an old
  // value would look like a failure.
  errno = 0;
  std::uint64_t value = std::strtoull(text, &end, 10);
  // An end equal to text means there were no digits at all. The minus sign needs its own test,
  // because strtoull accepts it and returns the negated value as a large unsigned one.
  if (errno != 0 || end == text || text[0] == '-') Die(std::string("bad size: ") + text);
  switch (*end) {
    case 'K': case 'k': value <<= 10; ++end; break;
    case 'M': case 'm': value <<= 20; ++end; break;
    case 'G': case 'g': value <<= 30; ++end; break;
    default: break;
  }
  // At most one suffix letter is taken: "64K" is 65536, while "64KB" stops here at the B.
  if (*end != '\0') Die(std::string("bad size: ") + text);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  std::string output_name;
  bool zone_lines = true;
  // Whatever is not a known option lands here in order, so options may stand before, between or
  // after the mode and its arguments.
  std::vector<const char*> words;
  for (int i = 1; i < argc; ++i) {
    const string_view arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      seed = ParseSize(argv[++i]);
    } else if (arg == "-o" && i + 1 < argc) {
      output_name = argv[++i];
    } else if (arg == "--no-zone-lines") {
      zone_lines = false;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      words.push_back(argv[i]);
    }
  }
  if (words.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const string_view mode = words[0];
  // The count leaves out the mode word itself, hence the one added. Extra words are refused as
  // well as missing ones.
  const auto need = [&](std::size_t count) {
    if (words.size() != count + 1) {
      std::fputs(kUsage, stderr);
      std::exit(2);
    }
  };

  // Handled before the output is opened, since this mode writes to a folder and not to a log.
  if (mode == "maps") {
    need(2);
    const std::uint64_t files = ParseSize(words[1]);
    // The upper limit keeps the highest index at 9999. Index 10000 would give "Zone10000", 9
    // characters, which WriteMaps would treat as a long name.
    if (files < 1 || files > 10000) Die("maps: FILES must be 1 to 10000");
    WriteMaps(static_cast<std::uint32_t>(files), words[2]);
    return 0;
  }

  std::FILE* file = stdout;
  if (!output_name.empty()) {
    // Binary mode, so that the CR LF line ends reach the file unchanged on platforms that
    // translate text.
    file = std::fopen(output_name.c_str(), "wb");
    if (file == nullptr) Die("cannot create " + output_name + ": " + std::strerror(errno));
  }
  {
    // The enclosing block matters: leaving it destroys the Output, which passes its last bytes to
    // the stream before the stream is flushed and closed below.
    Output out(file);
    if (mode == "sparse") {
      need(1);
      WriteSparse(out, seed, ParseSize(words[1]));
    } else if (mode == "dense") {
      need(1);
      WriteDense(out, seed, ParseSize(words[1]));
    } else if (mode == "zones") {
      need(2);
      const std::uint64_t files = ParseSize(words[2]);
      // Two is the least that lets every visit go to a different zone, and the upper limit also
      // means the cast to 32 bits loses nothing.
      if (files < 2 || files > 10000) Die("zones: FILES must be 2 to 10000");
      WriteZones(out, seed, ParseSize(words[1]), static_cast<std::uint32_t>(files), zone_lines);
    } else {
      Die("unknown mode: " + std::string(mode));
    }
  }
  // The C library may still hold bytes that fwrite accepted, so an error such as a full disk can
  // first show up here. Standard output is flushed but left open.
  if (std::fflush(file) != 0 || (file != stdout && std::fclose(file) != 0)) {
    Die(std::string("write failed: ") + std::strerror(errno));
  }
  return 0;
}
