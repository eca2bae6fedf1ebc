// Targets of the engine's own text readers and of a whole run: the settings file, the input file
// of a headless run, the hot-area list, and a script played on the headless platform over a
// small set of archives.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "audio/wady.h"
#include "common/sjis.h"
#include "fuzz_targets.h"
#include "platform/headless/headless_platform.h"
#include "resources/archive_format.h"
#include "resources/picture_codec.h"
#include "script/script_compiler.h"
#include "shell/automation.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"
#include "shell/main_loop.h"
#include "shell/settings_store.h"
#include "system/input.h"
#include "target_list.h"
#include "text/hot_area_list.h"
#include "tools/dev_trace.h"

namespace hotaru::fuzz {
namespace {

namespace fs = std::filesystem;

std::string AsText(ByteView input) {
  return std::string(reinterpret_cast<const char*>(input.data()), input.size());
}

Bytes AsBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace

// ---- The settings file --------------------------------------------------------------------

std::string RunSettings(ByteView input) {
  SettingsStore store = SettingsStore::InMemory(AsText(input));
  auto state = std::make_unique<GameState>();
  ReadInstallSettings(*state, store, "/game");
  LoadSettings(*state, store, 1920, 1080);
  store.ReadInteger(kOtherTitleKey, kOtherTitleSection, "Clear", 0);

  // What the game writes back is read back the same from the file it saved, and the values it
  // did not touch stay as they were.
  const std::string name = state->Settings.PlayerName;
  const int32_t vol = state->Settings.Vol3;
  store.WriteString(kSettingsKey, kSettingsSection, "PlayerName", name);
  store.WriteInteger(kSettingsKey, kSettingsSection, "Vol1", vol);
  store.WriteString(kSettingsKey, kSettingsSection, "FontName", state->Settings.FontName);
  SettingsStore again = SettingsStore::InMemory(store.MemoryText());
  const std::string shown = sjis::ToUtf8Lossy(name.substr(0, name.find('\0')));
  if (sjis::ToUtf8Lossy(again.ReadString(kSettingsKey, kSettingsSection, "PlayerName", "")) !=
      shown) {
    return "a player name written to the settings file reads back otherwise";
  }
  if (again.ReadInteger(kSettingsKey, kSettingsSection, "Vol1", vol + 1) != vol)
    return "a number written to the settings file reads back otherwise";
  if (again.ReadInteger(kSettingsKey, kSettingsSection, "Vol3", -1) !=
      store.ReadInteger(kSettingsKey, kSettingsSection, "Vol3", -1)) {
    return "a value the game did not write changed when the file was saved";
  }
  return {};
}

std::vector<Bytes> SettingsSeeds() {
  const char* const files[] = {
      "[Software\\ORLE\\QARVS]\nBGM=1\nWave = 0\nVol3=-700\nPlayerName=ほたる\n"
      "FontName=\"  ＭＳ ゴシック \"\nGV03=-5\nSMode=2\n\n[Software\\Umbrane\\tovi]\nClear=1\n",
      "[software\\orle\\qarvs]\nfontbold=1\nplayername=\"\"\"quoted\"\"\"\nleft=+12\ntop=x\n",
      "; a comment\n[Software\\ORLE\\QARVS]\nPlayerName = <<<END\nline one\nline two\nEND\n"
      "Vol1=2147483647\nVol2=-2147483648\nDelay=99999999999\n",
      "[Software\\ORLE\\QARVS]\r\nGameDir=NULL\r\nCDDir=Q:\\\\setup\r\nCDDA_DRV=\r\n",
      "\xEF\xBB\xBF[Software\\ORLE\\QARVS]\nPlayerName=\x82\xA0\xFF\n[]\n=\n[[\n",
  };
  std::vector<Bytes> seeds;
  for (const char* f : files) seeds.push_back(AsBytes(f));
  return seeds;
}

// ---- The input file of a headless run ------------------------------------------------------

std::string RunInputFile(ByteView input) {
  const std::string text = AsText(input);
  const ParsedInput parsed = ParseAutomation(text);
  const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
  int last = 0;
  for (const AutomationCommand& c : parsed.commands) {
    if (c.line <= last || c.line > lines) return "a command on a line not there or out of order";
    last = c.line;
  }
  if (!parsed.error.empty()) {
    const int line = std::atoi(parsed.error.c_str());
    if (line < 1 || line > lines || parsed.error.find(": ") == std::string::npos)
      return "an error without the line it is on";
  }
  // A byte-order mark in front changes nothing (one mark: a second is text).
  if (text.starts_with("\xEF\xBB\xBF")) return {};
  const ParsedInput marked = ParseAutomation("\xEF\xBB\xBF" + text);
  if (marked.error != parsed.error || marked.commands.size() != parsed.commands.size())
    return "a byte-order mark changed what the file says";
  return {};
}

std::vector<Bytes> InputFileSeeds() {
  const char* const files[] = {
      "# a run\nwait 100\nidle\nclick 400 300\nclick 10 20 right\npress 1 2 middle\n"
      "release 1 2\ndblclick 5 5\nmove 799 599\nwheel -3\nkey Return\nkey Shift down\n"
      "key Shift up\npad a\npad left down\ntoolbar save\nmenu title\nanswer cancel\n"
      "snap a.png toolbar\nstate s.json\nquit\n",
      "\xEF\xBB\xBFidle 400\r\nwait 0\r\n\r\n   # only a comment\n",
      "click 10\n",
      "wait -1\nidle 99999999999\n",
      "key F2 sideways\npad z\nsnap\n\tstate\x00x\n",
  };
  std::vector<Bytes> seeds;
  for (const char* f : files) seeds.push_back(AsBytes(f));
  return seeds;
}

// ---- The hot-area list ----------------------------------------------------------------------

namespace {

// Lines end at NUL or newline, so that seeds and corpora read as text.
std::string ListText(ByteView input) {
  std::string text = AsText(input);
  std::replace(text.begin(), text.end(), '\n', '\0');
  return text;
}

std::string CheckAreas(const HotAreaSet& set) {
  if (set.areas.size() > size_t(kMaxChoices)) return "more areas than a choice can have";
  for (const HotAreaDefinition& a : set.areas) {
    const ChoiceRectangle& r = a.rect;
    if (r.Left > r.Right || r.Top > r.Bottom) return "a rectangle left turned round";
    for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom, a.extra.Left, a.extra.Top, a.extra.Right,
                      a.extra.Bottom, a.extra.DestX, a.extra.DestY}) {
      if (v > 1000000000 || v < -1000000000) return "a coordinate too large to compute with";
    }
  }
  return {};
}

bool SameAreas(const HotAreaSet& a, const HotAreaSet& b) {
  if (a.found != b.found || a.areas.size() != b.areas.size()) return false;
  for (size_t i = 0; i < a.areas.size(); ++i) {
    const HotAreaDefinition &x = a.areas[i], &y = b.areas[i];
    if (x.key != y.key || x.rect.Left != y.rect.Left || x.rect.Top != y.rect.Top ||
        x.rect.Right != y.rect.Right || x.rect.Bottom != y.rect.Bottom ||
        x.extra.DestX != y.extra.DestX || x.extra.DestY != y.extra.DestY)
      return false;
  }
  return true;
}

}  // namespace

std::string RunHotAreas(ByteView input) {
  const std::string text = ListText(input);
  // The same list with every line end doubled: blank lines change nothing.
  std::string spaced;
  for (char c : text) {
    spaced += c;
    if (c == '\0') spaced += '\0';
  }
  DefinitionText lines(text);
  int lineCount = 0, labels = 0;
  while (lines.LinesLeft()) {
    const std::string_view line = lines.NextLine();
    ++lineCount;
    if (line.size() < 2 || line[0] != ':' || labels++ >= 8) continue;
    const std::string name(line.substr(1));
    const HotAreaSet set = ParseHotAreas(text, name);
    if (!set.found) return "a label in the list was not found";
    if (std::string bad = CheckAreas(set); !bad.empty()) return bad;
    if (!SameAreas(set, ParseHotAreas(spaced, name))) return "blank lines changed the areas";
  }
  // A name no label of the list has is not found: longer than every label that starts like it.
  std::string absent = "ABSENT";
  for (DefinitionText scan(text); scan.LinesLeft();) {
    const std::string upper = sjis::UpperCase(scan.NextLine());
    if (upper.size() > absent.size() && upper.starts_with(":" + absent)) absent = upper.substr(1);
  }
  absent += "+";
  if (ParseHotAreas(text, absent).found) return "a label not in the list was found";
  for (const DefinitionProblem& p : CheckHotAreaList(text)) {
    if (p.line < 1 || p.line > lineCount) return "a problem on a line not there";
    if (p.message.empty()) return "a problem without a message";
  }
  return {};
}

std::vector<Bytes> HotAreaSeeds() {
  const char* const lists[] = {
      ":CLASSROOM\n2\n*WINDOW,94,69,306,281\n#SHELF,480,280,680,400,700,560,800,600,520,236\n",
      "\n:ROOM\n\n3\ndoor,200,100,100,200\n\n#box,1,2,3,4,10,20,30,40\n#pic,1,2,3,4,5,6,7,8,9\n"
      ":HALL\n1\nx,-5,-5,99999999999,1\n:END\n",
      "stray\n:A\ntwo\nk,1,2\n:a\n40\n:B\n1\n:C\n",
      ":ROOM\n2\na,1,1,5,5\n",
  };
  std::vector<Bytes> seeds;
  for (const char* l : lists) seeds.push_back(AsBytes(l));
  // Found by fuzzing: a label that is the name the target once took for absent.
  seeds.push_back(FromLiteral(
      ":R,1\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00:\x01\x41\x42SENT\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x38\x00\x00\x00\x00\x00\x00\x00\x00,2,5,5\n"));
  return seeds;
}

// ---- A script played on the headless platform -----------------------------------------------

namespace {

// The game folder of the runs: a few small pictures, sounds, scripts and the hot-area list,
// written once per process into a temporary folder.
class RunFixture {
 public:
  static const RunFixture& Get() {
    static const RunFixture fixture;
    return fixture;
  }
  std::string gameDir, saveDir;

  // The script "main" of the next run, in mg_data2.mbl (searched before mg_data.mbl), so that
  // the run starts it, calls and chains back to it, as a game's own.
  void SetMain(std::string_view source) const {
    Write("mg_data2.mbl", ArchiveLayout::Script, {{"main", std::string(source)}});
  }

 private:
  RunFixture() {
    char pattern[] = "/tmp/hotaru-fuzz-run-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    const fs::path root = made ? made : "/tmp/hotaru-fuzz-run";
    root_ = root.string();
    gameDir = (root / "game").string();
    saveDir = (root / "save").string();
    fs::create_directories(gameDir);
    fs::create_directories(saveDir);
    Write("mg_data.mbl", ArchiveLayout::Script,
          {{"main", ":top\nあ\\\n*go top\n"},
           {"sub", ":entry\n*calc V001=V001+1\n*return\n:other\nい%1\n*return\n"},
           {"map",
            ":ROOM\n\n2\ndoor,100,100,300,300\n\n#box,400,100,600,300,0,0,50,50,10,10\n"
            ":END\n"}});
    std::vector<std::pair<std::string, Bytes>> pictures;
    auto picture = [&](const char* name, int w, int h, uint32_t colour) {
      Bitmap b(w, h);
      b.Fill(colour);
      pictures.push_back({name, EncodePicture(b, {})});
    };
    picture("A001", 40, 30, 0x336699);
    picture("A002", 1600, 8, 0x996633);  // wide enough to scroll
    picture("B001", 12, 20, 0x00FF00);
    picture("M001", 12, 20, 0xFFFFFF);
    picture("C001", 8, 8, 0x0000FF);
    for (const char* list : {"SW1", "SW2", "SW3", "SW4"}) picture(list, 40, 20, 0x808080);
    picture("P001", 64, 64, 0x00FFFF);
    std::vector<std::pair<std::string, Bytes>> raw(pictures.begin(), pictures.end());
    WriteRaw("mg_gra.mbl", raw);
    std::vector<int16_t> samples(2205);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i % 50) * 600 - 15000);
    const Bytes sound = EncodeWady(samples.data(), samples.size(), 1, 22050);
    const Bytes music = EncodeWady(samples.data(), samples.size() / 2, 2, 22050, 100);
    WriteRaw("mg_se0.mbl", {{"SE01", sound}});
    WriteRaw("mg_se2.mbl", {{"SE90", sound}});
    WriteRaw("mg_wav1.mbl", {{"V001", sound}});
    WriteRaw("mg_bgm.mbl", {{"M01", music}});
    WriteRaw("mg_anim.mbl", {});
  }
  void WriteRaw(const char* file, const std::vector<std::pair<std::string, Bytes>>& entries) const {
    std::vector<ArchiveSourceEntry> list;
    for (const auto& [name, data] : entries) list.push_back({name, data});
    Save(file, BuildArchive(list, ArchiveLayout::General).bytes);
  }
  void Write(const char* file, ArchiveLayout layout,
             const std::vector<std::pair<std::string, std::string>>& scripts) const {
    std::vector<ArchiveSourceEntry> list;
    for (const auto& [name, source] : scripts)
      list.push_back({name, CompileScriptSource(source).bytes});
    Save(file, BuildArchive(list, layout).bytes);
  }
  ~RunFixture() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string root_;
  void Save(const char* file, const Bytes& bytes) const {
    std::FILE* f = std::fopen((fs::path(gameDir) / file).c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

// The game object's event handling, without its unbounded message loop.
class RunHandler : public EventHandler {
 public:
  explicit RunHandler(GameState& state) : state_(state) {}
  void OnInput(const InputEvent& event) override { HandleInput(state_, event); }
  void OnTimer() override { Timer1Timer(state_); }
  void OnPaint() override { PBPaint(state_); }
  void OnCloseRequest() override { CloseMainWindow(state_); }

 private:
  GameState& state_;
};

// The input file's commands, and the end of the run once the virtual clock passes a limit.
class BoundedDriver : public HeadlessDriver {
 public:
  BoundedDriver(HeadlessPlatform& platform, Automation& inner, uint32_t limit)
      : platform_(platform), inner_(inner), limit_(limit) {}
  void Poll() override {
    if (int32_t(platform_.Ticks() - limit_) >= 0) {
      platform_.RequestTerminate(0);
      return;
    }
    inner_.Poll();
  }
  std::optional<uint32_t> NextDeadline() override {
    const auto inner = inner_.NextDeadline();
    if (!inner || int32_t(*inner - limit_) > 0) return limit_;
    return inner;
  }
  std::optional<MessageBoxAnswer> TakeAnswer() override { return inner_.TakeAnswer(); }

 private:
  HeadlessPlatform& platform_;
  Automation& inner_;
  uint32_t limit_;
};

constexpr uint32_t kRunLimitMs = 20000;  // virtual time a run may take
constexpr int kRunPasses = 600;

std::string CheckRunState(const GameState& s) {
  const ScriptState& script = s.Script;
  if (script.ScriptPos < 0 || script.ScriptPos > script.ScriptLength) {
    return "the script position " + std::to_string(script.ScriptPos) + " left the script (" +
           std::to_string(script.ScriptLength) + " bytes) in " + script.CurrentScriptName;
  }
  if (script.CallDepth < 0 || script.CallDepth > kCallStackSlots)
    return "the call depth left the call stack";
  if (s.ClickWait < 0 || s.ClickWait > 5) return "a click wait of no known kind";
  if (s.Choice.ChoiceCount < 0 || s.Choice.ChoiceCount > kMaxChoices || s.Choice.HotAreaCount < 0 ||
      s.Choice.HotAreaCount > kMaxChoices)
    return "more choices than there is room for";
  return {};
}

}  // namespace

// Input: a script source (the script "main"), optionally followed by a form feed and the
// commands of an input file that play it (by default: clicks, a wait, a close request).
std::string RunScriptRun(ByteView input) {
  const RunFixture& fixture = RunFixture::Get();
  const std::string text = AsText(input);
  const size_t cut = text.find('\f');
  const std::string source = text.substr(0, cut);
  std::string commandText = cut == std::string::npos
                                ? "wait 500\nclick 400 300\nwait 800\nclick 200 200\nkey Return\n"
                                  "wait 1500\nclick 450 200 right\nwait 3000\nanswer ok\nquit\n"
                                : text.substr(cut + 1);
  ParsedInput parsed = ParseAutomation(commandText);
  std::vector<AutomationCommand> commands;
  for (AutomationCommand& c : parsed.commands) {
    // No files are written, and no single wait outlasts the run.
    if (c.kind == AutomationCommand::Kind::Snap || c.kind == AutomationCommand::Kind::State)
      continue;
    c.ms = std::min<uint32_t>(c.ms, kRunLimitMs);
    commands.push_back(c);
  }

  fixture.SetMain(source);
  std::error_code ec;
  for (fs::directory_iterator it(fixture.saveDir, ec), end; !ec && it != end; it.increment(ec))
    fs::remove_all(it->path(), ec);

  HeadlessPlatform platform;
  SetPlatform(&platform);
  std::string broken;
  {
    auto state = std::make_unique<GameState>();
    // HOTARU_FUZZ_TRACE=FILE writes the developer trace of the runs, to see what an input does.
    std::unique_ptr<DevTrace> trace;
    if (const char* path = std::getenv("HOTARU_FUZZ_TRACE"))
      trace = std::make_unique<DevTrace>(path);
    state->Services.Trace = trace.get();
    SettingsStore store = SettingsStore::InMemory("");
    SoundSystem sound(platform.Audio());
    state->Services.Store = &store;
    state->Services.Sound = &sound;
    RunHandler handler(*state);
    Automation automation(platform, std::move(commands));
    automation.Attach(state.get());
    BoundedDriver driver(platform, automation, kRunLimitMs);
    platform.SetEventHandler(&handler);
    platform.SetDriver(&driver);

    StartupOptions options;
    options.gameDir = fixture.gameDir;
    options.saveDir = fixture.saveDir;
    FormCreate(*state, options);
    platform.SetTimer(kTimerIntervalMs);

    for (int pass = 0; pass < kRunPasses && broken.empty(); ++pass) {
      if (state->WindowClosed || platform.TerminateRequested()) break;
      platform.ProcessMessages();
      if (state->WindowClosed || platform.TerminateRequested()) break;
      AppIdle(*state);
      broken = CheckRunState(*state);
    }
    platform.SetTimer(0);
    FormDestroy(*state);
    automation.Attach(nullptr);
    platform.SetDriver(nullptr);
    platform.SetEventHandler(nullptr);
  }
  SetPlatform(nullptr);
  return broken;
}

std::vector<Bytes> ScriptRunSeeds() {
  const char* const scripts[] = {
      // Text, names, tags and the click waits of a page.
      "*gra A001 6\n>＄０\n「こんにちは」[wait 2]続き\\\n[col 3]赤[col 0]と[?]、[$1]\n~\n"
      "*string 2 ほたる\n[$2]です%3\n\n*mark 1\n\\\n*end\n",
      // Pictures, figures, faces, transitions and effects.
      "*gra A001,9\n*gra B001,L,0\n*grb C001\n*clrb L\n*update 3\n*shake 2,3\n*sleep 100\n"
      "*scroll A002,1\n*special 2 0,0,1\n*gra S0000FF 4\n*win_open\n*win_close\n\\\n",
      // Choices, hot areas, switch, jumps and calls.
      "!V001=1;F002=1\n*select\n{行く\n*go here\n{(V001=2)行かない\n\\\n}\n:here\n"
      "*partsload P001\n*clickmap ROOM,back\n{*door\n!V002=1\n{#box\n!V002=2\n}\n:back\n"
      "*switch day\n{:day(V001=1)\n*call sub:entry\n{:day\n*call sub:other\n}:day\n"
      "*if (V001=1&F002) *chain main:top\n",
      // Sound and music.
      "*se SE01\n*seloop SE90\n*voice V001\n*music 1\n*wait_voice\nあ\\\n*seoff\n*music 0\n"
      "*bgm 1\n\\\n",
      // Values, bounds and odd arguments.
      "*calc V001=2147483647+1;V002=V001*R100;S010=-1\n*if (V001>V002) nowhere\n*go nowhere\n"
      "*call absent:x\n*chain absent\n*return\n*gra\n*clickmap\n*select\n\\\n",
      // An input file that answers, picks and closes.
      "*select\n{一\n{二\n}\n\\\n\fwait 300\nmove 400 180\nclick 400 180\nkey Up\nkey Down\n"
      "key Control down\nwait 600\nkey Control up\ntoolbar settings\nanswer cancel\nquit\n",
  };
  std::vector<Bytes> seeds;
  for (const char* s : scripts) seeds.push_back(AsBytes(s));
  return seeds;
}

}  // namespace hotaru::fuzz
