[Caliper Settings]
SettingFile=/home/u/a.cps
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
Det1=
Pat=
[Det1]
Name=Det1
Label=A
Color=255
Offset=0
Sensitivity=30
Type=0
DerivativeType=2
[Pat]
Name=Pat
Label=B
Color=255
Offset=0
Sensitivity=0
Type=1
Threshold=60
PatternLength=12
Pattern0=  0.00  10.00  20.00  30.00  40.00 
Pattern1= 50.00  60.00  70.00  80.00  90.00 
Pattern2=100.00   5.00 
[Measurements]
Measurement0=
Measurement1=
Measurement2=
[Measurement0]
Type=2
From=Det1 (A)
[Measurement1]
Type=4
From=Det1 (A)
To=Pat (B)
[Measurement2]
Type=1
From=Pat (B)
