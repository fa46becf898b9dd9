[Caliper Settings]
SettingFile=
ProfileFile=
MeasFile=
Smoothing=39
Thickness=1
ApplyICal=0
AutoScale=0
Precision=2
DetectorLabel=A
DetectorColor=255
ShowLabel=1
ShowNumber=0
[Detectors]
[Measurements]
