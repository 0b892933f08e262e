#pragma once
// Records the events of a clsBCS that the command layer and the serial-number
// read raise; the model lookup answers as configured.

#include "devlink/bcs_events.h"

#include <string>
#include <vector>

struct EventsRecorder : tessaro::clsBCSEvents {
    std::vector<std::string> labels;
    std::vector<std::string> serials;
    std::vector<std::string> failures;  // CollaudoLogStatoAdd(false, ...)
    std::vector<std::string> infos;
    std::vector<std::string> lookups;
    // What the host's database answers.
    std::string modelName;
    bool present = false;
    bool found = false;

    void CollaudoLabel(const std::string& testo) override { labels.push_back(testo); }
    void BCSSerialNumber(const std::string& s) override { serials.push_back(s); }
    void CollaudoLogStatoAdd(bool stato, const std::string& testo) override {
        if (!stato) failures.push_back(testo);
    }
    void CollaudoLogInfoAdd(const std::string& testo) override { infos.push_back(testo); }
    void DatabaseIntTipoScheda(const std::string& Numero_Modello, std::string& Testo_Scheda, bool& Scheda_Presente,
                               bool& resul) override {
        lookups.push_back(Numero_Modello);
        Testo_Scheda = modelName;
        Scheda_Presente = present;
        resul = found;
    }
};
