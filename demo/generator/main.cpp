// Draws the demo game's pictures and writes them as archive entries:
//   hotaru-demo-pictures GRA_DIR GJP_DIR
// GRA_DIR receives compressed picture entries (NAME.gra), GJP_DIR JPEG pictures (NAME.jpg); the
// build packs each folder into an archive. The encoder options vary between pictures so that the
// demo exercises every stage of the decoder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "interface.h"
#include "pictures.h"
#include "save_pictures.h"
#include "resources/picture_codec.h"

namespace {

using hotaru::Bitmap;
using hotaru::Bytes;
using namespace hotaru::demo;

bool Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

struct Writer {
  std::filesystem::path gra, gjp;
  bool ok = true;

  void Picture(const std::string& name, const Bitmap& b, bool rle, bool diff) {
    ok &= Write(gra / (name + ".gra"),
                hotaru::EncodePicture(b, {.RunLength = rle, .Difference = diff}));
  }
  void Jpeg(const std::string& name, const Bitmap& b) {
    ok &= Write(gjp / (name + ".jpg"), hotaru::EncodeJpeg(b, 90));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s GRA_DIR GJP_DIR\n", argv[0]);
    return 2;
  }
  Writer w{argv[1], argv[2]};
  std::filesystem::create_directories(w.gra);
  std::filesystem::create_directories(w.gjp);

  // Backgrounds.
  w.Picture("A001", Landscape(800, 600, 1), true, true);
  w.Picture("A002", Room(800, 600, Rgb(200, 180, 150), Rgb(150, 110, 70), "CLASSROOM"), true, false);
  w.Picture("A003", Room(800, 600, Rgb(170, 190, 210), Rgb(90, 90, 110), "HALLWAY"), false, false);
  w.Picture("A004", Landscape(800, 600, 7), false, true);
  // A tall and a wide picture for scrolling.
  w.Picture("A010", Landscape(800, 1200, 3), true, true);
  w.Picture("A011", Landscape(1600, 600, 5), true, true);

  // Figures with masks (even widths).
  const struct {
    const char* name;
    int width, height;
    uint32_t body, hair;
    const char* label;
  } figures[] = {
      {"001", 400, 600, Rgb(60, 80, 160), Rgb(40, 30, 30), "AOI"},
      {"002", 320, 560, Rgb(180, 60, 80), Rgb(200, 150, 60), "MIKA"},
      {"003", 280, 520, Rgb(60, 140, 90), Rgb(20, 20, 20), "REN"},
  };
  for (const auto& f : figures) {
    const Figure fig = Character(f.width, f.height, f.body, f.hair, f.label);
    w.Picture(std::string("B") + f.name, fig.picture, true, false);
    w.Picture(std::string("M") + f.name, fig.mask, true, false);
  }

  // Faces.
  w.Picture("C001", Face(96, Rgb(250, 220, 195), Rgb(40, 30, 30), "AOI"), false, false);
  w.Picture("C002", Face(96, Rgb(245, 215, 190), Rgb(200, 150, 60), "MIKA"), false, true);

  // JPEG backgrounds.
  w.Jpeg("A101", Landscape(800, 600, 11));
  w.Jpeg("A102", Room(800, 600, Rgb(220, 210, 190), Rgb(120, 90, 60), "LIBRARY"));

  // Interface pictures of the message window and the choices.
  w.Picture("parts", InterfaceParts(), true, false);
  w.Picture("sys_nameplt", NamePlate(), true, false);
  w.Picture("sys_atcr", AutoIndicator(), true, false);
  w.Picture("s_win", PlainPanel(), true, false);
  w.Picture("BACKLOG", BacklogArrows(), true, false);
  for (int n = 1; n <= 8; ++n) w.Picture("SW" + std::to_string(n), ChoiceList(n), true, false);
  // The save and load screen.
  w.Picture("sl_bg1", SaveScreenBackground(), true, true);
  w.Picture("sv_parts", SaveScreenParts(), true, false);
  // The highlight sheet of the classroom's hot areas: the room brightened, and a "LOOK" tag at
  // the bottom right that the cabinet's highlight adds beside it.
  {
    Bitmap sheet = Brightened(
        Room(800, 600, Rgb(200, 180, 150), Rgb(150, 110, 70), "CLASSROOM"), 330);
    FillRect(sheet, 700, 560, 100, 40, Rgb(250, 200, 40));
    DrawText(sheet, 714, 570, "LOOK", Rgb(40, 20, 0), 3);
    w.Picture("P001", sheet, true, false);
  }

  if (!w.ok) {
    std::fprintf(stderr, "hotaru-demo-pictures: cannot write the pictures\n");
    return 1;
  }
  return 0;
}
