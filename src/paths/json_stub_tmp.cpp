/*
 * Empty definitions of the clsPercorsi reading members: each Leggi_ function returns an empty
 * string, the other two do nothing.
 */
#include "paths/percorsi.h"
namespace ombrino {
void clsPercorsi::readPercorsiFile(const std::string&) {}
void clsPercorsi::showInvalidFile(const std::string&) {}
std::string clsPercorsi::Leggi_Configurazione() { return {}; }
std::string clsPercorsi::Leggi_Micro() { return {}; }
std::string clsPercorsi::Leggi_Settaggi() { return {}; }
std::string clsPercorsi::Leggi_Cloud() { return {}; }
}
