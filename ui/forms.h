#pragma once

#include <QString>
#include <memory>

namespace carnetix {

class ProgramPlaces;
class TForm1;
class TForm2;
class Tabout;
class TDownForm;
class TForm3;

// The program's five windows, created in this order and kept until the end.
struct Forms {
    explicit Forms(const ProgramPlaces &places);
    // Everything in programFolder, a portable folder.
    explicit Forms(const QString &programFolder);
    ~Forms();

    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<Tabout> about;
    std::unique_ptr<TDownForm> down;
    std::unique_ptr<TForm3> form3;
};

} // namespace carnetix
