#include "ui/forms.h"

#include "core/programplaces.h"

#include "ui/about/tabout.h"
#include "ui/add/tform2.h"
#include "ui/download/tdownform.h"
#include "ui/main/tform1.h"
#include "ui/settings/tform3.h"

namespace carnetix {

Forms::Forms(const ProgramPlaces &places)
    : form1(std::make_unique<TForm1>(places))
    , form2(std::make_unique<TForm2>(form1->history(), form1.get()))
    , about(std::make_unique<Tabout>(form1.get()))
    , down(std::make_unique<TDownForm>())
    , form3(std::make_unique<TForm3>(form1.get()))
{
    down->setProgramFolder(places.programFolder(), places.bookPath());
    form1->setForms(form2.get(), about.get(), down.get(), form3.get());
}

Forms::Forms(const QString &programFolder)
    : Forms(ProgramPlaces::portable(programFolder))
{
}

// Members go in reverse order: the dialogs before the main window, their parent.
Forms::~Forms() = default;

} // namespace carnetix
