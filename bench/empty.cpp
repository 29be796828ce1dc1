// Nothing at all: the baseline for what loading a shared library costs.
