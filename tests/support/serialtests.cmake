# Read by CTest after the test lists. Tests that measure the process's
# memory while a loopback source floods it, and the archive attacks that run
# six copies of the program at once, run alone: beside a full parallel run on
# a small machine, Qt's network thread reads a flooding reply far faster
# than a starved main thread can stop it, and those copies outlast their
# waits.
set_tests_properties(
    ResultsSourceFaults.EventCalendarKeepsTheEventsOnScreenAndInTheCache
    ResultsSourceFaults.EquityListKeepsTheHeldListOnScreenAndInTheCache
    ResultsSourceFaults.ScannerKeepsTheLastGoodCapsInTheCache
    ResultsSourceFaults.RedirectWithAnEndlessBodyIsFollowedWithoutReadingIt
    IPOServiceFaults.ListKeepsTheHeldListOnScreenAndInTheCache
    IPOServiceFaults.DetailKeepsTheHeldPageOnScreenAndInTheCache
    IPOServiceFaults.RedirectWithAnEndlessBodyIsFollowedWithoutReadingIt
    HttpClient.BodyPastTheLargestIsStoppedAndItsMemoryGivenBack
    UpdateStaging.NetworkFaultsOnTheListEndTheCheckWithTheirTexts
    SelfUpdateEndToEnd.AttacksInTheArchiveAreRefusedAndTheOldBuildStillStarts
    PROPERTIES RUN_SERIAL TRUE)
