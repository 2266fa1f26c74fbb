#pragma once

// The control kind of a parameter's UI settings: each code names the container class that the
// container builder makes for it. Carried as a plain int; any other value, negative ones
// included, builds no control.
namespace ContainerType
{
enum : int
{
    Slider = 0,
    DoubleSlider = 1,
    Knob = 2,
    WaveformKnob = 3,
    OnOff = 4,
    OnOffGroup = 5,
    BitFlagsGroup = 6,
    SimpleButton = 7,
    XYControl = 8,
    TimeStopXYControl = 9,
    XYMidi = 10,
    Filter = 11,
    DoubleFilter = 12,
    Radio = 13,
    PeakMeter = 14,
    LED = 15,
    DropdownList = 16,
    MultiOscilloscope = 17,
    GranulizerView = 18,
    StepSequencer = 19,
    CurveSequencer = 20,
    WaveshaperView = 21,
    PhaserView = 22,
    Mutable = 23,
    ADSR = 24,
    FireflyView = 25,
    WavetableView = 26,
    TableWaveshaperView = 27,
    SimpleCurve = 28,
    CompressorView = 29,
    MultibandCompressor = 30,
    DoubleCompressorView = 31,
    SampleView = 32,
};

} // namespace ContainerType
