"""The line that heads every benchmark's figures: when, and on what, they were measured.
The same line as bench/machine.h, so that the README's blocks all say it alike."""
import os
import time


def machine_line():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()[0]
    date = time.strftime("%Y-%m-%d", time.gmtime())
    cores = os.sysconf("SC_NPROCESSORS_ONLN")
    return f"measured {date} on {cores} cores, {model}, load average {load:.1f} at the start"
