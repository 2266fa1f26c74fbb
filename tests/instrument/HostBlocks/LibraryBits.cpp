/*
 * Supplies the library render test with its patch list, a test name for each patch, the phrase
 * every patch plays and the table of recorded 64-bit sound hashes. libraryPatches gives the empty
 * start-up name first, then "DEFAULT", then the shipped presets in the order shippedPresetNames
 * returns them. testName turns each of these names into the key its hash is stored under in
 * recordedLibraryBits, so the two must agree character for character. notesPhrase places its notes
 * in seconds scaled by `scale`, converted to samples at HostSession::sampleRate.
 */
#include "LibraryBits.h"

#include <cctype>

std::vector<std::string> libraryPatches()
{
    // The empty name stands for a fresh instance's start-up sound, which testName maps to
    // "StartUpSound". The patches run in the order they are listed here.
    std::vector<std::string> names { "", "DEFAULT" };
    // Preset names are appended unchanged. A shipped preset named "DEFAULT" would therefore be
    // listed twice.
    for (const std::string& name : shippedPresetNames())
        names.push_back(name);
    return names;
}

std::string testName(const std::string& patch)
{
    // An empty patch name would otherwise give an empty test name. The start-up sound gets a fixed
    // name instead, which is also its key in the recorded table.
    if (patch.empty())
        return "StartUpSound";
    std::string name;
    // Each character that is not a letter or digit becomes '_', one for one, so the length is
    // kept: "LO-FI KEYS" becomes "LO_FI_KEYS". The unsigned char cast keeps std::isalnum defined
    // for negative char values. Two names that differ only in such characters map to the same test
    // name.
    for (const char c : patch)
        name += std::isalnum((unsigned char) c) ? c : '_';
    return name;
}

Phrase notesPhrase(double scale)
{
    // Converts seconds on the phrase's timeline into a sample index, truncating toward zero. For
    // example, at a rate of 48000 with scale 0.15, at(1.0) is 7200 and at(4.0) is 28800.
    const auto at = [scale](double seconds) { return (size_t) (seconds * scale * HostSession::sampleRate); };
    Phrase p;
    // Key 48 sounds alone from the start to the first scaled second. The chord of 60, 64 and 67
    // then plays from second one to second two.
    p.note(0, at(1.0), 48);
    for (const int key : { 60, 64, 67 })
        p.note(at(1.0), at(2.0), key);
    // The phrase runs to four scaled seconds, leaving two after the chord ends so the release is
    // rendered and hashed too.
    p.length = at(4.0);
    return p;
}

const std::map<std::string, uint64_t>& recordedLibraryBits()
{
    // A function-local static, built once on the first call. Keys must match testName's output
    // exactly, because checkRecordedBits asserts that the key exists, though only when the active
    // vector set is "avx2". The entries "StartUpSound" and "REROVEZ_EVUVO" hold the same value.
    static const std::map<std::string, uint64_t> table {
        { "StartUpSound", 0xa29c8d323d498b43 },
        { "DEFAULT", 0x826b6ded744f08cd },
        { "AMBIENT_BELL_PAD", 0xaa405b55c9589c82 },
        { "BREATHING_PAD", 0x73115fde99c7530f },
        { "CHOIR_AAHS", 0x64c68cd860258417 },
        { "DARK_DRONE", 0x1eae402b757de76c },
        { "EVOLVING_GLASS_PAD", 0x627fd3aee0b23d9f },
        { "FROZEN_STRINGS", 0x732bd55f9c7c710e },
        { "HOLLOW_PAD", 0x4853d3e66718a82b },
        { "LOW_SUB_PAD", 0xea7e713c572ea0c6 },
        { "SHIMMER_PAD", 0x70a2fe5f739e6fe2 },
        { "SPACE_VOYAGE", 0xb206694898ad7a26 },
        { "SWEEP_PAD", 0x82b335cfdca93186 },
        { "WARM_ANALOG_PAD", 0xbcc8327a155b1066 },
        { "ACID_SQUELCH", 0x68a4c10b1368f0ed },
        { "CLUB_SUB", 0x69a7a7668e4a5259 },
        { "DUB_SUB", 0x0674644a8bcbd4e9 },
        { "FINGER_BASS", 0x8136d9c3ac0f04ed },
        { "FRETLESS_GLIDE", 0x4aaa979f7ced191d },
        { "GROWL_BASS", 0x9a647032f9d0b359 },
        { "METAL_BASS", 0x6b0747c539d84889 },
        { "OCTAVE_BASS", 0xd6a538b66153c8ed },
        { "PLUCK_BASS", 0x6f7c436aff9cc2e1 },
        { "REESE_PAIR", 0xc803347661b983a5 },
        { "SLAP_BASS", 0x87a32b72c0beb75d },
        { "WOBBLE_BASS", 0x167d8afe2cd43145 },
        { "BELL_PIANO", 0x97f6238e2b6499c7 },
        { "CELESTA", 0x061ad3fad12fe7f9 },
        { "CHURCH_ORGAN", 0x00364c91bac2742d },
        { "CLAVINET", 0x3ef21bd108f29845 },
        { "DARK_REED_PIANO", 0xfc92d22bcf65a8a1 },
        { "HARPSICHORD", 0xae1ee2f5fcd50542 },
        { "JAZZ_ORGAN", 0xf0cccd20fcbbef71 },
        { "LO_FI_KEYS", 0x52230a67fdd35046 },
        { "SUITCASE_TREMOLO", 0x125abd0f4bab4ce6 },
        { "TINE_PIANO", 0xc5e27f009b4d34b2 },
        { "TOY_PIANO", 0xecc7293137d6f216 },
        { "WURLY_DRIVE", 0x2f854e1291fb5749 },
        { "CROTALES", 0xa73f0ff9a05379fe },
        { "GAMELAN", 0xe59c6f74f711c200 },
        { "GLOCKENSPIEL", 0xb5a6b71dd41c4dd4 },
        { "KALIMBA", 0x1634fd913991ba74 },
        { "METAL_PLATE", 0x7ac2895f09f9af10 },
        { "MUSIC_BOX", 0x6c878b7402aaac87 },
        { "SINGING_BOWL", 0x84ac315726fa5a46 },
        { "STEEL_DRUM", 0x0c999f53cf9dd332 },
        { "TUBULAR_BELLS", 0xfac95874c10e7a87 },
        { "VIBRAPHONE", 0x1e87671fa0c6ece9 },
        { "WIND_CHIMES", 0x434769c0bbf96d66 },
        { "XYLOPHONE", 0xd53ee16d3929ba1a },
        { "BRASS_STAB_LEAD", 0x9a0dd54dbd1da2a5 },
        { "CHIP_LEAD", 0x863e527bb4aef7b9 },
        { "DETUNED_DUO", 0xc66ac86bb5016ba1 },
        { "ECHO_PLUCK_LEAD", 0x1b749c8d2d2fca43 },
        { "HARD_FM_LEAD", 0x3c63b94fa6e3518a },
        { "PORTAMENTO_GLIDE", 0x22cf5c3e04aac0a1 },
        { "SCREAMING_DRIVE", 0x47e02f68b08dd0e8 },
        { "SOFT_SINE_LEAD", 0x11cc307506d8d570 },
        { "SQUARE_LEAD", 0x973ba4da8627f6f5 },
        { "SYNC_SWEEP_LEAD", 0xa031df8f1c668d08 },
        { "VOX_LEAD", 0x55addfe59c6dc5e3 },
        { "WHISTLER", 0x89c8e909442c539e },
        { "BOOM_KICK", 0xe9c2c9be45b31769 },
        { "CLOSED_HAT", 0xf28415e00c587c69 },
        { "CONGA", 0x35de84f56c0b02bf },
        { "COWBELL", 0x7d1280fe255e3d7d },
        { "FM_KICK", 0xfe8547c70bd94149 },
        { "FM_SNARE", 0x0c9854eeb76fea6d },
        { "FLOOR_TOM", 0x4da1670ff2e81d71 },
        { "HAND_CLAP", 0x0b10798eb709fb65 },
        { "OPEN_HAT", 0xd73cea2e16eb6b55 },
        { "RIM_SHOT", 0x8e2787540ea83839 },
        { "SHAKER", 0xcd91a41069ff9fb5 },
        { "ZAP_TOM", 0xc591a77bd2a8c235 },
        { "BRASS_SECTION", 0x7bd61b5b421edd3f },
        { "BRIGHT_SAW_LEAD", 0xdbf63f546db470eb },
        { "CLASSIC_FM_BASS", 0xc39719b93099bca9 },
        { "DRAWBAR_ORGAN", 0xb5a20a424f04162b },
        { "FUNKY_CLAV", 0x6c83a748156b32b9 },
        { "GLASS_BELLS", 0x9487028e467ea38e },
        { "HARP_PLUCK", 0x87b5fc3d1da8aa1b },
        { "REROVEZ_EVUVO", 0xa29c8d323d498b43 },
        { "ROUND_SUB_BASS", 0x94195f8c18cba425 },
        { "SOFT_STRINGS", 0x7a45411902e629c5 },
        { "STARTER_ARP", 0xd8514f814228407a },
        { "WARM_PAD", 0x493defc90b9687e0 },
        { "WOOD_MARIMBA", 0xe697f92aa1f9fff8 },
        { "BOWED_GLASS", 0x80a8fcfdc96a11ed },
        { "BREATH_FLUTE", 0x177440b3b50fd7fa },
        { "CELLO_SWELL", 0xcc0b5af4c3a12a36 },
        { "FEEDBACK_MORPH_LEAD", 0xa81cf618c5452685 },
        { "GLIDE_PAD", 0x23254de6a698b62f },
        { "GRIT_PRESSURE_LEAD", 0x7eaef0a588ba0bb6 },
        { "PRESSURE_BASS", 0x3f1469f5a7d78ad1 },
        { "PRESSURE_BRASS", 0x704324e58eea9d03 },
        { "PRESSURE_ORGAN", 0xe062af39d30ffb46 },
        { "SINGING_SAW", 0x909659d9ef6333a2 },
        { "SLIDE_WAH_KEYS", 0x6f09ce62483155fa },
        { "TOUCH_BELLS", 0xd7cffc880dad1a5b },
        { "ACID_SIXTEENTHS", 0x0f6abca7ab7adc99 },
        { "BOUNCING_BELLS", 0xf209edfc5813a203 },
        { "CRYSTAL_RANDOM_ARP", 0xf9dd34c1d6b42593 },
        { "CUTOFF_STEPPER", 0x5d61a17df73e9d6e },
        { "DISPATCH_COLOURS", 0x7fdba578bdd81b07 },
        { "FORMANT_SEQUENCE", 0xb17482dba025543a },
        { "GATED_CHORD_PUMP", 0xf51dbd148fcb6676 },
        { "OCTAVE_CLIMBER", 0xc86203f76d0bdc38 },
        { "PITCH_STEP_RIFF", 0x6bd584f053bd7530 },
        { "POLYMETER_PLUCK", 0xcf6ec69d3cb750d8 },
        { "PULSE_UP_DOWN", 0x2c0bfcfcae5bb19d },
        { "SLOW_ARP_PAD", 0x7509a2f879c5cb31 },
        { "TRIPLET_DESCENT", 0xfafdc295e25d5091 },
        { "ALARM", 0xe96191820c3ab57d },
        { "COMPUTER_BLEEPS", 0x1cfbc45c3253daed },
        { "GLITCH_STUTTER", 0x72db6cd945c6224c },
        { "LASER_ZAP", 0x0c5684c144a80bef },
        { "METALLIC_DRONE", 0x1b7af3b150165bcc },
        { "RADIO_STATIC", 0x920f851815efcf45 },
        { "RING_BELL", 0x9dc20dca177a6110 },
        { "RISING_SWEEP", 0xafae404996abf135 },
        { "SAMPLE_AND_HOLD_FILTER", 0xcafef37d64d13871 },
        { "SIREN", 0x406f327f7f1db02a },
        { "THUNDER_RUMBLE", 0x24a6b23896defd32 },
        { "UNDERWATER", 0x3838c829e7e0dee3 },
        { "WIND_GUSTS", 0x4a543afff3e9e1ec },
    };
    // Returns a reference to the static table, which stays valid after the call.
    return table;
}
